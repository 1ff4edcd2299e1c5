// The expression evaluator: the format is read into a postfix
// list with an operator stack, then the list is reduced operator by
// operator with the vector operators, x serving as the working vector of
// the result.

#include "vector/eval.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "vector/derived.h"
#include "vector/element.h"
#include "vector/operator.h"

namespace {

constexpr const char *kOperators = "()*+-/^";

bool isOperatorChar(char c) { return c != '\0' && strchr(kOperators, c) != nullptr; }

// Precedence of an operator: a smaller number binds more tightly; -1 for
// anything else.
int precedence(char c)
{
    switch (c) {
    case '^': return 3;
    case '*':
    case '/': return 4;
    case '+':
    case '-': return 5;
    default: return -1;
    }
}

void copyToken(char *token, const char *text) { axStrCopy(token, 4, text != nullptr ? text : ""); }

bool isVectorOperand(const AxDVEvalNode *node) { return axDVEvalIsToken(node, "%v") != 0; }

} // namespace

AxDVEvalNode *axDVEvalNewNode(const char *text)
{
    auto *node = static_cast<AxDVEvalNode *>(xaxMalloc(sizeof(AxDVEvalNode)));
    if (node == nullptr) return nullptr;
    memset(node, 0, sizeof(*node));
    copyToken(node->token, text);
    return node;
}

AxDVEvalNode *axDVEvalNewVectorNode(const char *text, DVector *vector)
{
    AxDVEvalNode *node = axDVEvalNewNode(text);
    if (node != nullptr) node->value.vector = vector;
    return node;
}

AxDVEvalNode *axDVEvalNewValueNode(const char *text, double number)
{
    AxDVEvalNode *node = axDVEvalNewNode(text);
    if (node != nullptr) node->value.number = number;
    return node;
}

void axDVEvalFreeNode(AxDVEvalNode *node, int type)
{
    if (node == nullptr) return;
    if (node->owned == 1) {
        if (type == 1)
            xdvfree(node->value.vector);
        else
            xfvfree(reinterpret_cast<FVector *>(node->value.vector));
    }
    if (node->prev != nullptr) node->prev->next = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    axFree(node);
}

int axDVEvalIsToken(const AxDVEvalNode *node, const char *text)
{
    return node != nullptr && text != nullptr && strcmp(node->token, text) == 0 ? 1 : 0;
}

int axDVEvalIsOperator(const AxDVEvalNode *node)
{
    return node != nullptr && isOperatorChar(node->token[0]) ? 1 : 0;
}

int axDVEvalIsParenthesis(const AxDVEvalNode *node)
{
    return node != nullptr && (node->token[0] == '(' || node->token[0] == ')') ? 1 : 0;
}

int axDVEvalIsMulDivPow(const AxDVEvalNode *node)
{
    return node != nullptr && node->token[0] != '\0' && strchr("*/^", node->token[0]) != nullptr ? 1 : 0;
}

int axDVEvalIsPlusMinus(const AxDVEvalNode *node)
{
    return node != nullptr && (node->token[0] == '+' || node->token[0] == '-') ? 1 : 0;
}

void axDVEvalPush(AxDVEvalNode **bottom, AxDVEvalNode **top, AxDVEvalNode *node)
{
    node->prev = *top;
    node->next = nullptr;
    if (*top != nullptr) (*top)->next = node;
    *top = node;
    if (*bottom == nullptr) *bottom = node;
}

AxDVEvalNode *axDVEvalPop(AxDVEvalNode **bottom, AxDVEvalNode **top)
{
    AxDVEvalNode *node = *top;
    if (node == nullptr) return nullptr;
    *top = node->prev;
    if (*top != nullptr)
        (*top)->next = nullptr;
    else
        *bottom = nullptr;
    node->prev = nullptr;
    return node;
}

void axDVEvalInsertAfter(AxDVEvalNode *node, AxDVEvalNode *added)
{
    added->prev = node;
    added->next = node->next;
    if (node->next != nullptr) node->next->prev = added;
    node->next = added;
}

void axDVEvalInsertBefore(AxDVEvalNode *node, AxDVEvalNode *added)
{
    added->next = node;
    added->prev = node->prev;
    if (node->prev != nullptr) node->prev->next = added;
    node->prev = added;
}

void axDVEvalSetToken(AxDVEvalNode *node, const char *text) { copyToken(node->token, text); }
void axDVEvalSetVector(AxDVEvalNode *node, DVector *vector) { node->value.vector = vector; }
void axDVEvalSetValue(AxDVEvalNode *node, double number) { node->value.number = number; }

int axDVEvalPrecDiff(const char *a, const char *b, int *diff)
{
    if (a == nullptr || b == nullptr) return 0;
    int pa = precedence(a[0]), pb = precedence(b[0]);
    if (pa < 0 || pb < 0) return 0;
    *diff = pb - pa;
    return 1;
}

namespace {

// ---- evaluation of the postfix list ----

struct List {
    AxDVEvalNode **head;
    AxDVEvalNode **tail;
};

void removeNode(List list, AxDVEvalNode *node)
{
    if (*list.head == node) *list.head = node->next;
    if (*list.tail == node) *list.tail = node->prev;
    axDVEvalFreeNode(node, 1);
}

// The vector an operand node works on: the first vector that takes part in
// a vector operation is copied into x and its node becomes the result
// node; every other one is replaced by a clone that the node owns.
DVector *workingVector(AxDVEvalNode *node, DVector *x, AxDVEvalNode **result, bool second)
{
    if (*result == node) return x;
    if (*result == nullptr) {
        dvcopy(x, node->value.vector);
        if (node->owned == 1) xdvfree(node->value.vector);
        node->owned = 0;
        node->value.vector = x;
        *result = node;
        return x;
    }
    // A working copy made by an earlier operation is the node's own already.
    if (node->owned == 1) return node->value.vector;
    if (second)
        axDebug(100, "axDVEvalStackCalc", "original v2 = %lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(node->value.vector)));
    DVector *clone = xdvclone(node->value.vector);
    node->value.vector = clone;
    node->owned = 1;
    if (second)
        axDebug(100, "axDVEvalStackCalc", "**** allocate vector in operand2 ****: %lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(clone)));
    else
        axDebug(10, "axDVEvalStackCalc", "**** allocate vector in operand1 ****\n");
    return clone;
}

bool numberOperation(char op, double t1, double t2, double *out)
{
    switch (op) {
    case '+': *out = t1 + t2; return true;
    case '-': *out = t1 - t2; return true;
    case '*': *out = t1 * t2; return true;
    case '/': *out = t1 / t2; return true;
    case '^': *out = pow(t1, t2); return true;
    default: return false;
    }
}

// Applies one operator node to the two operands before it; returns the
// operand node it consumed, or NULL on failure.
AxDVEvalNode *applyOperator(AxDVEvalNode *node, AxDVEvalNode *op1, AxDVEvalNode *op2, DVector *x,
                            AxDVEvalNode **result)
{
    const char *op = node->token;
    char reversed[5] = "!";
    axStrCat(reversed, sizeof(reversed), op);
    bool v1 = isVectorOperand(op1), v2 = isVectorOperand(op2);
    if (!v1) axDebug(100, "axDVEvalStackCalc", "t1 = %f\n", op1->value.number);
    if (!v2) axDebug(100, "axDVEvalStackCalc", "t2 = %f\n", op2->value.number);
    if (!v1 && !v2) {
        if (!numberOperation(op[0], op1->value.number, op2->value.number, &op1->value.number)) {
            axDebug(10, "axDVEvalStackCalc", "error: unknown operator %s\n", op);
            return nullptr;
        }
        return op2;
    }
    if (!v1)
        return dvscoper(workingVector(op2, x, result, true), reversed, op1->value.number) ? op1 : nullptr;
    if (!v2) return dvscoper(workingVector(op1, x, result, false), op, op2->value.number) ? op2 : nullptr;
    if (*result == op2) return dvoper(x, reversed, op1->value.vector) ? op1 : nullptr;
    DVector *w = workingVector(op1, x, result, false);
    return dvoper(w, op, op2->value.vector) ? op2 : nullptr;
}

bool reduce(List list, DVector *x, AxDVEvalNode **result)
{
    AxDVEvalNode *node = *list.head;
    while (node != nullptr) {
        axDebug(100, "axDVEvalStackCalc", "token = %s\n", node->token);
        if (!axDVEvalIsOperator(node)) {
            node = node->next;
            continue;
        }
        AxDVEvalNode *op2 = node->prev;
        if (op2 == nullptr || axDVEvalIsOperator(op2)) {
            axDebug(10, "axDVEvalStackCalc", "error: operand2 == NULL\n");
            return false;
        }
        AxDVEvalNode *op1 = op2->prev;
        if (op1 == nullptr || axDVEvalIsOperator(op1)) {
            axDebug(10, "axDVEvalStackCalc", "error: operand1 == NULL\n");
            return false;
        }
        AxDVEvalNode *consumed = applyOperator(node, op1, op2, x, result);
        if (consumed == nullptr) return false;
        AxDVEvalNode *next = node->next;
        removeNode(list, node);
        removeNode(list, consumed);
        node = next;
    }
    return true;
}

void freeList(AxDVEvalNode *head)
{
    while (head != nullptr) {
        AxDVEvalNode *next = head->next;
        head->prev = nullptr;
        axDVEvalFreeNode(head, 1);
        head = next;
    }
}

} // namespace

int axDVEvalStackCalc(AxDVEvalNode **head, AxDVEvalNode **tail, DVector *x)
{
    if (head == nullptr || tail == nullptr || *head == nullptr || x == nullptr) return 0;
    List list{head, tail};
    AxDVEvalNode *result = nullptr;
    if (!reduce(list, x, &result)) return 0;
    AxDVEvalNode *last = *tail;
    axDebug(80, "axDVEvalStackCalc", "last_stack->token = %s\n", last->token);
    if (result == nullptr) {
        if (isVectorOperand(last)) {
            dvcopy(x, last->value.vector);
        } else {
            axDebug(80, "axDVEvalStackCalc", "result is NULL: value = %f\n", last->value.number);
            if (x->length > 0) dvinit(x, last->value.number, 0, x->length);
        }
    }
    // Operands that no operator consumed take no part, but their nodes and
    // clones go with the list.
    freeList(*head);
    *head = nullptr;
    *tail = nullptr;
    return 1;
}

namespace {

// ---- conversion of the format to postfix ----

struct Parser {
    DVector *x;
    AxDVEvalNode *head = nullptr, *tail = nullptr;  // the postfix list
    AxDVEvalNode *bottom = nullptr, *top = nullptr; // the operator stack
    int count = 0;                                  // tokens handled so far

    ~Parser()
    {
        freeList(head);
        freeList(bottom);
    }

    void append(AxDVEvalNode *node)
    {
        if (tail == nullptr) {
            node->prev = node->next = nullptr;
            head = tail = node;
        } else {
            axDVEvalInsertAfter(tail, node);
            tail = node;
        }
    }

    void moveTopToOutput()
    {
        AxDVEvalNode *node = axDVEvalPop(&bottom, &top);
        axDebug(100, "dvevalf", "pop and push operator %s \n", node->token);
        append(node);
    }

    bool fail(const char *warning)
    {
        axWarning("warning: dvevalf: %s\n", warning);
        return false;
    }

    AxDVEvalNode *vectorNode(DVector *v);
    bool operand(const char **at, va_list *args);
    bool closeParenthesis();
    bool binaryOperator(const char *token);
    bool read(const char *format, va_list *args);
};

// x was cleared before the format is read, so as an operand it reads as
// those zeros: the node works on a copy of them, never on x while x is
// being written.
AxDVEvalNode *Parser::vectorNode(DVector *v)
{
    if (v != x) return axDVEvalNewVectorNode("%v", v);
    AxDVEvalNode *node = axDVEvalNewVectorNode("%v", xdvclone(x));
    node->owned = 1;
    return node;
}

bool Parser::operand(const char **at, va_list *args)
{
    const char *p = *at;
    char token[4] = {'%', p[1], '\0', '\0'};
    char kind = p[1];
    if (kind == 'l') {
        token[2] = p[2];
        kind = p[2];
        if (kind != 'd' && kind != 'f') {
            axWarning("warning: dvevalf: unknown type: %c\n", kind);
            return false;
        }
        *at = p + 2;
    } else {
        if (kind != 'd' && kind != 'f' && kind != 'v') {
            axWarning("warning: dvevalf: unknown type: %c\n", kind);
            return false;
        }
        *at = p + 1;
    }
    axDebug(100, "dvevalf", "i = %d, token = %s\n", count++, token);
    AxDVEvalNode *node;
    if (kind == 'v') {
        DVector *v = va_arg(*args, DVector *);
        if (v == nullptr) return fail("NULL vector");
        node = vectorNode(v);
    } else if (kind == 'd') {
        node = axDVEvalNewValueNode(token, static_cast<double>(va_arg(*args, int32_t)));
    } else {
        node = axDVEvalNewValueNode(token, va_arg(*args, double));
    }
    append(node);
    return true;
}

bool Parser::closeParenthesis()
{
    while (top != nullptr && top->token[0] != '(') moveTopToOutput();
    if (top == nullptr) return fail("wrong parenthesis");
    axDVEvalFreeNode(axDVEvalPop(&bottom, &top), 1);
    return true;
}

// Moves the stack's operators that bind at least as tightly as the token to
// the output, so that every operator groups from the left, then pushes it.
bool Parser::binaryOperator(const char *token)
{
    while (top != nullptr && top->token[0] != '(') {
        axDebug(100, "dvevalf", "token = %s, last_op_stack->token = %s\n", token, top->token);
        int diff = 0;
        if (!axDVEvalPrecDiff(token, top->token, &diff)) return fail("wrong expression");
        axDebug(100, "dvevalf", "prec_diff = %d\n", diff);
        if (diff > 0) break;
        moveTopToOutput();
    }
    axDebug(100, "dvevalf", "push token %s to operator stack\n", token);
    axDVEvalPush(&bottom, &top, axDVEvalNewNode(token));
    return true;
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\\'; }

// Reads the format into the postfix list; a character that is no token
// ends the reading, and what was read so far is evaluated. The shape of
// the expression is left to the evaluation, which refuses an operator
// short of operands.
bool Parser::read(const char *format, va_list *args)
{
    for (const char *p = format; *p != '\0'; p++) {
        char c = *p;
        if (isSeparator(c)) continue;
        if (c == '%') {
            if (!operand(&p, args)) return false;
            continue;
        }
        const char token[2] = {c, '\0'};
        axDebug(100, "dvevalf", "i = %d, token = %s\n", count++, token);
        if (c == '(') {
            axDVEvalPush(&bottom, &top, axDVEvalNewNode(token));
        } else if (c == ')') {
            if (!closeParenthesis()) return false;
        } else if (precedence(c) > 0) {
            if (!binaryOperator(token)) return false;
        } else {
            axWarning("warning: dvevalf: unknown token: %c\n", c);
            break;
        }
    }
    while (top != nullptr) moveTopToOutput();
    return true;
}

void zeroFill(DVector *x)
{
    if (x->length > 0) dvinit(x, 0, 0, x->length);
}

} // namespace

int dvevalf(DVector *x, const char *format, ...)
{
    if (x == nullptr || format == nullptr) return 0;
    zeroFill(x);
    Parser parser;
    parser.x = x;
    va_list args;
    va_start(args, format);
    bool parsed = parser.read(format, &args);
    va_end(args);
    if (!parsed) return 0;
    return axDVEvalStackCalc(&parser.head, &parser.tail, x);
}
