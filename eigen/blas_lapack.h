// Fortran interface of the BLAS and LAPACK routines the eigen-solver calls:
// every argument by reference, 32-bit integers, and the hidden lengths of
// character arguments passed by value at the end as gfortran expects.
#pragma once

#include <cstddef>

extern "C" {

double dnrm2_(const int* n, const double* x, const int* incx);
void dscal_(const int* n, const double* alpha, double* x, const int* incx);
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
void daxpy_(const int* n, const double* alpha, const double* x, const int* incx, double* y, const int* incy);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy,
            std::size_t trans_len);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t transa_len, std::size_t transb_len);
void dsymm_(const char* side, const char* uplo, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* b, const int* ldb, const double* beta, double* c, const int* ldc,
            std::size_t side_len, std::size_t uplo_len);
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t jobz_len,
             std::size_t uplo_len);
void dlarnv_(const int* idist, int* iseed, const int* n, double* x);

}  // extern "C"

// Small by-value wrappers, unit strides unless given; each forwards to one routine above.
namespace blas {

inline double nrm2(int n, const double* x) {
  const int one = 1;
  return dnrm2_(&n, x, &one);
}
inline void scal(int n, double alpha, double* x) {
  const int one = 1;
  dscal_(&n, &alpha, x, &one);
}
inline void copy(int n, const double* x, int incx, double* y, int incy) { dcopy_(&n, x, &incx, y, &incy); }
inline void copy(int n, const double* x, double* y) { copy(n, x, 1, y, 1); }
inline void axpy(int n, double alpha, const double* x, double* y) {
  const int one = 1;
  daxpy_(&n, &alpha, x, &one, y, &one);
}
inline double dot(int n, const double* x, const double* y) {
  const int one = 1;
  return ddot_(&n, x, &one, y, &one);
}
// y = alpha·op(A)·x + beta·y with op 'N' or 'T'; A is m × n with leading dimension lda.
inline void gemv(char trans, int m, int n, double alpha, const double* a, int lda, const double* x, double beta,
                 double* y, int incy = 1) {
  const int one = 1;
  dgemv_(&trans, &m, &n, &alpha, a, &lda, x, &one, &beta, y, &incy, 1);
}
inline void gemm(char transa, char transb, int m, int n, int k, double alpha, const double* a, int lda,
                 const double* b, int ldb, double beta, double* c, int ldc) {
  dgemm_(&transa, &transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}
inline void symm(char side, char uplo, int m, int n, double alpha, const double* a, int lda, const double* b,
                 int ldb, double beta, double* c, int ldc) {
  dsymm_(&side, &uplo, &m, &n, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}
// Distribution 2: uniform on (-1, 1); the seed advances with every draw.
inline void larnv_uniform(int* seed, int n, double* x) {
  const int distribution = 2;
  dlarnv_(&distribution, seed, &n, x);
}

}  // namespace blas
