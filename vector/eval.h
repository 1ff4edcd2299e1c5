#pragma once
// The vector expression evaluator: a printf-like format whose conversions
// stand for operands ("%v" a DVector, "%d"/"%ld" an int32_t, "%f"/"%lf" a
// double) and whose operators are + - * / ^ with parentheses, evaluated
// element by element into a given vector.

#include <cstdint>

#include "vector/vector.h"

// One token of the expression: an operand or an operator, linked into the
// postfix list or the operator stack. value holds a vector exactly when
// token is "%v".
struct AxDVEvalNode {
    AxDVEvalNode *prev;
    AxDVEvalNode *next;
    char token[4];
    int owned;
    union {
        double number;
        DVector *vector;
    } value;
};

// 1 when the expression was evaluated into x, else 0. x is cleared first
// and, given also as an operand, reads as those zeros. An unknown
// conversion or a ")" without its "(" is refused with a warning; a
// character that is no token ends the format with a warning and what was
// read is evaluated; an operator short of operands, or a "(" left open,
// fails in the evaluation with a debug line. Operands that no operator
// consumes take no part. x is never resized; its first x->length elements
// take the result.
int dvevalf(DVector *x, const char *format, ...);

// Evaluates the postfix list from head to tail into x; on success the list
// is released and both pointers set to NULL.
int axDVEvalStackCalc(AxDVEvalNode **head, AxDVEvalNode **tail, DVector *x);

AxDVEvalNode *axDVEvalNewNode(const char *text);
AxDVEvalNode *axDVEvalNewVectorNode(const char *text, DVector *vector);
AxDVEvalNode *axDVEvalNewValueNode(const char *text, double number);
// type 1: an owned vector is a DVector.
void axDVEvalFreeNode(AxDVEvalNode *node, int type);
int axDVEvalIsToken(const AxDVEvalNode *node, const char *text);
int axDVEvalIsOperator(const AxDVEvalNode *node);
int axDVEvalIsParenthesis(const AxDVEvalNode *node);
int axDVEvalIsMulDivPow(const AxDVEvalNode *node);
int axDVEvalIsPlusMinus(const AxDVEvalNode *node);
void axDVEvalPush(AxDVEvalNode **bottom, AxDVEvalNode **top, AxDVEvalNode *node);
AxDVEvalNode *axDVEvalPop(AxDVEvalNode **bottom, AxDVEvalNode **top);
void axDVEvalInsertAfter(AxDVEvalNode *node, AxDVEvalNode *added);
void axDVEvalInsertBefore(AxDVEvalNode *node, AxDVEvalNode *added);
void axDVEvalSetToken(AxDVEvalNode *node, const char *text);
void axDVEvalSetVector(AxDVEvalNode *node, DVector *vector);
void axDVEvalSetValue(AxDVEvalNode *node, double number);
// *diff = precedence of b - precedence of a (a smaller number binds more
// tightly); 0 when either text is not an operator.
int axDVEvalPrecDiff(const char *a, const char *b, int *diff);
