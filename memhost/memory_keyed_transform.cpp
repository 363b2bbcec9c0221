// Keyed node transforms of the in-memory host.
#include "memhost/memory_keyed_transform.h"

Matrix3 MemKeyedTransform::At(TimeValue t, const Matrix3& rest) const {
    Matrix3 result = rest;
    if (rotationKeys.IsKeyed() || scaleKeys.IsKeyed()) {
        Point3 restScale(rest.GetRow(0).Length(), rest.GetRow(1).Length(), rest.GetRow(2).Length());
        Point3 scale = scaleKeys.IsKeyed() ? scaleKeys.At(t) : restScale;
        Matrix3 axes(TRUE);
        if (rotationKeys.IsKeyed()) {
            rotationKeys.At(t).MakeMatrix(axes);
        } else {
            for (int i = 0; i < 3; ++i)
                axes.SetRow(i, restScale[i] > 0 ? rest.GetRow(i) / restScale[i] : Point3(0, 0, 0));
        }
        // Row i of (scale matrix) * (rotation matrix) is scale[i] times row i.
        for (int i = 0; i < 3; ++i)
            result.SetRow(i, axes.GetRow(i) * scale[i]);
    }
    if (positionKeys.IsKeyed())
        result.SetTrans(positionKeys.At(t));
    return result;
}
