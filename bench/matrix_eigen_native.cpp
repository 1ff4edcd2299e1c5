/*
 * Keeps one n x n matrix and runs LU, QR or SVD on it as often as asked, each call returning one
 * number. Each factorisation works on a copy, so the matrix stays unchanged and the calls may come
 * in any order.
 */
#include "bench/matrix_eigen_native.h"

#include <Eigen/Dense>

struct EigenNativeSolver {
    Eigen::MatrixXd a;
    Eigen::VectorXd ones;
    Eigen::PartialPivLU<Eigen::MatrixXd> lu;
    Eigen::HouseholderQR<Eigen::MatrixXd> qr;
    Eigen::MatrixXd q;
};

EigenNativeSolver *eigenNativeCreate(const double *rows, int n)
{
    auto *solver = new EigenNativeSolver{Eigen::MatrixXd(n, n), Eigen::VectorXd::Ones(n),
                                         Eigen::PartialPivLU<Eigen::MatrixXd>(n),
                                         Eigen::HouseholderQR<Eigen::MatrixXd>(n, n), Eigen::MatrixXd(n, n)};
    // Eigen stores a MatrixXd by column while rows lies by row, so elements go by index: for n =
    // 3, a(1, 2) is rows[5].
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) solver->a(i, j) = rows[i * n + j];
    return solver;
}

void eigenNativeFree(EigenNativeSolver *solver) { delete solver; }

double eigenNativeLuSolve(EigenNativeSolver *solver)
{
    solver->lu.compute(solver->a);
    Eigen::VectorXd x = solver->lu.solve(solver->ones);
    return x(0);
}

double eigenNativeQr(EigenNativeSolver *solver)
{
    solver->qr.compute(solver->a);
    solver->q = solver->qr.householderQ();
    return solver->q(0, 0);
}

double eigenNativeSvd(EigenNativeSolver *solver)
{
    Eigen::BDCSVD<Eigen::MatrixXd> svd(solver->a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    return svd.singularValues()(0);
}
