// One camera for a whole sheet: it frames the model's bounds over every
// frame drawn, so that what moves is seen moving against a still view. It
// looks from the front (the file's +Z) and a little above (+Y is up).
#pragma once

#include <array>
#include <vector>

#include "preview/frame_posing.h"

struct SheetCamera {
    std::array<double, 3> eye{0, 0, 1};    // world, the file's frame
    std::array<double, 3> target{0, 0, 0}; // the bounds' centre
    double fieldOfViewY = 0.6;             // radians
    double aspect = 4.0 / 3.0;             // width over height of a cell
    double nearDistance = 0.1;             // from the eye, along the view
    double farDistance = 10;
    // How far the picture's centre lies below the cell's, in the clip space's
    // units (2 is the cell's height): the top of the cell is the label's.
    double pictureDrop = 0;
    // Every frame's vertices and joints, low and high corner; low above high
    // when there is nothing to draw.
    std::array<double, 3> low{1, 1, 1};
    std::array<double, 3> high{0, 0, 0};
};

// The camera that shows every vertex and joint of every frame in a cell of
// the given aspect, with a small margin, below the top share of the cell's
// height that its label covers. Nothing to draw: a camera at the origin's
// front, low above high.
SheetCamera FrameCamera(const std::vector<PosedFrame>& frames, double aspect, double labelShare = 0);

// The camera's 4 x 4 matrices for OpenGL, column by column: world to eye,
// and eye to clip space.
std::array<double, 16> ViewMatrix(const SheetCamera& camera);
std::array<double, 16> ProjectionMatrix(const SheetCamera& camera);
