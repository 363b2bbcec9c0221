/*
 * Draws one posed frame with fixed-function OpenGL. UploadTextures answers with one texture name
 * per material, which DrawFrame takes to look up each mesh's texture, so both need the same
 * context. DrawFrame sets the light, then the camera, and draws the ground, the opaque meshes, the
 * see-through ones and last the joints. The steps share the context's state: what one leaves
 * switched on changes how the next one draws, and the next frame too.
 */
#include "preview/frame_drawing.h"

#include <algorithm>

#include "preview/texture_mipmaps.h"

namespace {

// A neutral light grey behind the model.
const GLfloat kBackground[4] = {0.66f, 0.68f, 0.70f, 1};
const GLfloat kGround[4] = {0.58f, 0.60f, 0.62f, 1};
const GLfloat kJoint[4] = {1.0f, 0.55f, 0.05f, 1};
// The light comes from the viewer's upper left, fixed to the camera.
const GLfloat kLightFromEye[4] = {-0.35f, 0.55f, 0.76f, 0};
const GLfloat kLightColour[4] = {1, 1, 1, 1};
const GLfloat kAmbientLight[4] = {0.45f, 0.45f, 0.45f, 1};
const int kGridLines = 11;

void SetUpLight(const GlApi& gl) {
    gl.glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light's position by the modelview matrix current at the call, so the
    // identity keeps the direction in eye space. After SetUpCamera the light would be fixed to the
    // world instead.
    gl.glLoadIdentity();
    gl.glLightfv(GL_LIGHT0, GL_POSITION, kLightFromEye);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightColour);
    const GLfloat none[4] = {0, 0, 0, 1};
    gl.glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbientLight);
    // Both sides lit: a triangle seen from behind is lit by its corners'
    // normals turned about, so that a surface whose normals point inwards
    // (as some sources hold them) still shows its shape.
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    gl.glEnable(GL_LIGHT0);
    gl.glEnable(GL_NORMALIZE);
}

void SetUpCamera(const GlApi& gl, const SheetCamera& camera) {
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixd(ProjectionMatrix(camera).data());
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixd(ViewMatrix(camera).data());
}

// A square grid under the lowest point of all frames, a little wider than
// their bounds.
void DrawGround(const GlApi& gl, const SheetCamera& camera) {
    const double y = camera.low[1];
    // The grid is 1.2 times as wide as the larger horizontal extent. Bounds of -1 to 1 in x and
    // -0.5 to 0.5 in z give half = 1.2: lines from -1.2 to 1.2 both ways, 0.24 apart.
    const double half = std::max(camera.high[0] - camera.low[0], camera.high[2] - camera.low[2]) * 0.6;
    const double x0 = (camera.low[0] + camera.high[0]) / 2 - half, z0 = (camera.low[2] + camera.high[2]) / 2 - half;
    gl.glColor4fv(kGround);
    gl.glBegin(GL_LINES);
    for (int i = 0; i < kGridLines; ++i) {
        const double step = 2 * half * i / (kGridLines - 1);
        gl.glVertex3d(x0 + step, y, z0);
        gl.glVertex3d(x0 + step, y, z0 + 2 * half);
        gl.glVertex3d(x0, y, z0 + step);
        gl.glVertex3d(x0 + 2 * half, y, z0 + step);
    }
    gl.glEnd();
}

void SetMaterial(const GlApi& gl, const ImportedMaterial& material, unsigned texture) {
    // Under lighting a fragment's alpha is that of the diffuse colour, which is how the opacity
    // reaches the blending.
    const GLfloat alpha = material.opacity;
    const GLfloat ambient[4] = {material.ambient[0], material.ambient[1], material.ambient[2], alpha};
    const GLfloat diffuse[4] = {material.diffuse[0], material.diffuse[1], material.diffuse[2], alpha};
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    if (texture) {
        gl.glEnable(GL_TEXTURE_2D);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        gl.glDisable(GL_TEXTURE_2D);
    }
}

// The meshes whose material is opaque (or, with transparent, the others).
void DrawMeshes(const GlApi& gl, const PosedFrame& frame, const ImportedScene& scene,
                const std::vector<unsigned>& textureOfMaterial, bool transparent) {
    for (const PosedMesh& posed : frame.meshes) {
        const ImportedMesh& mesh = scene.meshes[posed.mesh];
        // Stands in, with ImportedMaterial's default values, for a material index past the scene's
        // list.
        const ImportedMaterial fallback;
        const bool known = mesh.material < scene.materials.size();
        const ImportedMaterial& material = known ? scene.materials[mesh.material] : fallback;
        // A mesh is drawn in one of the two passes: opacity 0.5 is skipped when transparent is
        // false and drawn when it is true.
        if ((material.opacity < 1) != transparent)
            continue;
        const unsigned texture = known && !mesh.uvs.empty() ? textureOfMaterial[mesh.material] : 0;
        SetMaterial(gl, material, texture);
        // OpenGL keeps these pointers and reads the vectors' memory during glDrawElements, so the
        // vectors must stay in place until then.
        gl.glVertexPointer(3, GL_FLOAT, 0, posed.positions.data());
        gl.glNormalPointer(GL_FLOAT, 0, posed.normals.data());
        if (texture) {
            gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.glTexCoordPointer(2, GL_FLOAT, 0, mesh.uvs.data());
        }
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * mesh.triangles.size()), GL_UNSIGNED_INT,
                          mesh.triangles.data());
        // Left on, the array would make a following mesh without a texture read this mesh's
        // coordinates, perhaps past their end.
        gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Needs the vertex array on, and lighting and texturing off for the plain colour to show. Counts
// are in vertices: 12 floats in bones are 4 vertices, or 2 lines.
void DrawJoints(const GlApi& gl, const PosedFrame& frame) {
    gl.glColor4fv(kJoint);
    gl.glVertexPointer(3, GL_FLOAT, 0, frame.bones.data());
    gl.glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(frame.bones.size() / 3));
    gl.glPointSize(3);
    gl.glVertexPointer(3, GL_FLOAT, 0, frame.joints.data());
    gl.glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(frame.joints.size() / 3));
}

} // namespace

std::vector<unsigned> UploadTextures(const GlApi& gl, const MaterialTextures& textures,
                                     std::vector<std::string>* warnings) {
    GLint largest = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    std::vector<unsigned> objects(textures.images.size(), 0);
    for (std::size_t i = 0; i < textures.images.size(); ++i) {
        const TextureImage& image = textures.images[i];
        if (image.width > largest || image.height > largest) {
            warnings->push_back("texture '" + image.name + "': larger than " + std::to_string(largest) +
                                " pixels a side; drawn in its material's colour");
            continue;
        }
        GLuint object = 0;
        gl.glGenTextures(1, &object);
        gl.glBindTexture(GL_TEXTURE_2D, object);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // This filter needs every level down to 1x1 (8x4, 4x2, 2x1, 1x1); with one missing, OpenGL
        // draws as if texturing were off.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (MipmapsMadeHere(image.width, image.height)) {
            // The renderer would compile shaders to make them, which costs
            // more than drawing a small model's sheet.
            TextureImage level = image;
            for (GLint l = 0;; ++l) {
                gl.glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                level.rgba.data());
                if (level.width == 1 && level.height == 1)
                    break;
                level = NextMipmapLevel(level);
            }
        } else {
            // Set before the upload, because uploading level 0 is what sets off the making of the
            // smaller levels.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.rgba.data());
        }
        objects[i] = object;
    }
    std::vector<unsigned> ofMaterial;
    // Materials may share an image: objects {3, 4} with indices {1, -1, 1} give {4, 0, 4}. An
    // image left out above also gives 0.
    for (std::int32_t index : textures.ofMaterial)
        ofMaterial.push_back(index < 0 ? 0 : objects[static_cast<std::size_t>(index)]);
    return ofMaterial;
}

void DrawFrame(const GlApi& gl, const PosedFrame& frame, const ImportedScene& scene,
               const std::vector<unsigned>& textureOfMaterial, const SheetCamera& camera) {
    gl.glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetUpLight(gl);
    SetUpCamera(gl, camera);
    gl.glDisable(GL_CULL_FACE);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Bounds with low above high in x enclose nothing, so there is no place for a ground.
    if (camera.low[0] <= camera.high[0])
        DrawGround(gl, camera);

    gl.glEnable(GL_LIGHTING);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    DrawMeshes(gl, frame, scene, textureOfMaterial, false);
    // See-through materials after the rest, not hiding what lies behind them.
    gl.glDepthMask(GL_FALSE);
    DrawMeshes(gl, frame, scene, textureOfMaterial, true);
    // glClear obeys the depth mask too: left off, the next frame would keep this one's depths and
    // lose surfaces behind them.
    gl.glDepthMask(GL_TRUE);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glDisable(GL_LIGHTING);
    // The last mesh may have left its texture on, which would tint the joints and the next frame's
    // ground.
    gl.glDisable(GL_TEXTURE_2D);

    // The joints over the mesh: no depth test.
    gl.glDisable(GL_DEPTH_TEST);
    DrawJoints(gl, frame);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
}
