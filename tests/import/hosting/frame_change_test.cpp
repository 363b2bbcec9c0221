// The one change of frame between the source (Y up) and the host (Z up).
#include <gtest/gtest.h>

#include "import/hosting/frame_change.h"
#include "support/imported_records.h"

TEST(FrameChange, SourceYUpBecomesHostZUp) {
    const Matrix3 tm = SourceToHostNodeTM(Placed(1, 1, 1, 1, 2, 3));
    const Point3 p = Point3(0, 1, 0) * tm; // source (1, 3, 3)
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, -3.0f);
    EXPECT_EQ(p.z, 3.0f);
}
