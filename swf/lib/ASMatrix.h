#pragma once
// The 2D affine matrix value of ActionScript 2 (class Matrix of flash.geom): a copy of a
// player matrix, seen by scripts only through its methods (translate, rotate, scale,
// concat, clone, invert, transformPoint, members of each instance) and through the
// Transform members that take or give one.

#include "swf/core/ASObject.h"
#include "swf/core/Matrix.h"

namespace swf {

class ASMatrix : public ASObject {
public:
    // The identity without a matrix.
    ASMatrix(Player* player, const Matrix* matrix);
    ~ASMatrix() override;

    bool is(int typeId) const override;

    Matrix m_matrix;

    // new flash.geom.Matrix(a, b, c, d, tx, ty): as many of m00, m01, m10, m11, tx and
    // ty as there are arguments, each non-finite value as 0.
    static void ctor(const FunctionCall& call);
    // The composing methods apply their matrix after this one.
    static void translate(const FunctionCall& call);
    // Radians.
    static void rotate(const FunctionCall& call);
    static void scale(const FunctionCall& call);
    static void concat(const FunctionCall& call);
    static void clone(const FunctionCall& call);
    static void invert(const FunctionCall& call);
    // A new Point: the Point argument mapped by the matrix.
    static void transformPoint(const FunctionCall& call);
};

}  // namespace swf
