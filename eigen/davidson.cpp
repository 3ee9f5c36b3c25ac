#include "eigen/davidson.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "eigen/blas_lapack.h"
#include "eigen/csr_kernels.h"
#include "eigen/csr_matvec_parallel.h"
#include "eigen/davidson_run.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_matvec.h"
#include "eigen/orthonormalize.h"

namespace {

constexpr double kTolerance = 1e-12;
constexpr int64_t kProductsPerPair = 10000;
constexpr double kDenseResidual = 1.110223024625157e-16;
constexpr double kApartResiduals = 1e4;

enum class Stage { kLoopHead, kStep, kRestart, kFinalCheck, kOutput };

// Returns the working block on every exit of the run.
class WorkspaceGuard {
 public:
  explicit WorkspaceGuard(DavidsonRun* run) : run_(run) {}
  ~WorkspaceGuard() { Davidson_ReturnWorkspace(run_); }
  WorkspaceGuard(const WorkspaceGuard&) = delete;
  WorkspaceGuard& operator=(const WorkspaceGuard&) = delete;

 private:
  DavidsonRun* run_;
};

// The sizes EigSolve_Csr derives; anything else could leave the restart
// unable to shrink the basis or the lock loop reading past the Ritz pairs.
bool sizes_are_sound(const EigProblem* p, int32_t s) {
  if (p->n < 1 || p->nev < 1 || p->nev > p->n || p->ncv < 1 || p->ncv > p->n || p->matvec == nullptr) return false;
  if (p->ncv == p->n) return true;
  return p->nev <= p->restart_size && p->restart_size < p->ncv - 1 && p->nev <= s && s <= p->ncv;
}

// The matrix behind the callbacks that EigSolve_Csr installs, for the dense path.
const CsrMatrix* csr_of(const EigProblem* problem) {
  if (problem->matvec == EigMatvec_Csr) return static_cast<const CsrMatrix*>(problem->context);
  if (problem->matvec == EigMatvec_CsrParallel) return static_cast<const CsrMatvecContext*>(problem->context)->matrix;
  return nullptr;
}

// H = A as a dense n × n array: expanded from the CSR arrays when the
// callback is one of ours, else column by column through the callback.
int32_t densify(DavidsonRun* run) {
  const int32_t n = run->n;
  if (const CsrMatrix* a = csr_of(run->problem)) {
    Csr_ToDense(n, n, a->rowStarts, a->columnIndexes, a->values, run->H);
    return kEigOk;
  }
  double* unit = run->V;
  std::memset(unit, 0, sizeof(double) * static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    unit[i] = 1.0;
    const int32_t code = EigProblem_Apply(run->problem, unit, column(run->H, n, i));
    if (code != 0) return code;
    unit[i] = 0.0;
  }
  return kEigOk;
}

int32_t dense_path(DavidsonRun* run, double* eigenvalues, double* eigenvectors) {
  const EigProblem* problem = run->problem;
  const int32_t n = run->n;
  int32_t code = densify(run);
  if (code != kEigOk) return code;
  code = Davidson_Syevd(run, n, run->H, n, run->theta);
  if (code != kEigOk) return code;
  for (int32_t i = 0; i < problem->nev; ++i) {
    const int32_t k = problem->target_end == 'L' ? n - 1 - i : i;
    eigenvalues[i] = run->theta[k];
    blas::copy(n, column(run->H, n, k), column(eigenvectors, n, i));
    run->residuals[i] = kDenseResidual;
  }
  return kEigOk;
}

// A later pair that the caller only needs told apart from the first: its
// Ritz value lies farther from the first's than the separation and ten
// thousand times its residual. A Ritz value can sit well below an
// eigenvalue that repeats the first one while its vector holds a little of
// that eigenvector (Ritz values only rise as the basis grows, so the pair
// would end there); its residual is then large against the distance, and the
// pair is refined until it shows which it is.
bool stands_apart(const DavidsonRun* run, int32_t j, double rho) {
  const EigProblem* problem = run->problem;
  return j > 0 && problem->separation > 0.0 &&
         std::fabs(run->theta[0] - run->theta[j]) > problem->separation + kApartResiduals * rho;
}

// Accepts converged Ritz pairs in order, leaving in column m of V and W the
// Ritz vector and residual of the first pair not accepted; false when that
// pair needs a correction, true when every pair is locked.
bool lock_pairs(DavidsonRun* run, int32_t* pair, double* rho) {
  EigProblem* problem = run->problem;
  const int32_t n = run->n;
  const int32_t m = run->m;
  double threshold = problem->largest_ritz * problem->tolerance;
  if (problem->nev == 1 && problem->largest_ritz > 1e15 && run->theta[0] / problem->largest_ritz < 1e-5) {
    threshold *= 1e-5;
  }
  double* x = column(run->V, n, m);
  double* r = column(run->W, n, m);
  while (problem->locked_count < problem->nev) {
    const int32_t j = problem->locked_count;
    *pair = j;
    blas::gemv('N', n, m, 1.0, run->V, n, column(run->Y, m, j), 0.0, x);
    blas::gemv('N', n, m, 1.0, run->W, n, column(run->Y, m, j), 0.0, r);
    blas::axpy(n, -run->theta[j], x, r);
    *rho = std::sqrt(blas::dot(n, r, r));
    run->residuals[j] = *rho;
    // While the norm estimate is large and young it is not trusted for locking.
    if (problem->largest_ritz >= 1e5 && problem->step_count < 15) return false;
    int32_t stagnation = 0;
    if (0.8 * problem->stagnation_reference >= *rho) {
      problem->stagnation_reference = *rho;
    } else {
      stagnation = problem->stagnation_count + 1;
    }
    if (threshold > *rho || stagnation >= 5 * j + 15 || stands_apart(run, j, *rho)) {
      ++problem->locked_count;
      problem->stagnation_count = 0;
      problem->stagnation_reference = problem->largest_ritz;
      continue;
    }
    problem->stagnation_count = stagnation;
    return false;
  }
  return true;
}

// Adds the corrected vector as column m of the basis, with its product and
// the new row of H, and solves the grown projected problem.
int32_t expand(DavidsonRun* run, int32_t j, double rho) {
  EigProblem* problem = run->problem;
  const int32_t n = run->n;
  const int32_t m = run->m;
  const int32_t ncv = run->ncv;
  int32_t code = Davidson_Correct(run, j, rho);
  if (code != kEigOk) return code;
  code = EigOrtho_Vectors(m, m, run->V, run->seed, n, run->scratch);
  if (code != kEigOk) return code;
  double* v = column(run->V, n, m);
  double* w = column(run->W, n, m);
  code = EigProblem_Apply(problem, v, w);
  if (code != 0) return code;
  if (m + 1 == ncv) {
    // The pair's coefficients before this expansion: kept across the restart
    // that the full basis now calls for.
    blas::copy(m, column(run->Y, m, j), run->P);
    run->P[m] = 0.0;
    run->retained = true;
  }
  blas::gemv('T', n, m, 1.0, run->W, n, v, 0.0, run->H + m, ncv);
  run->H[m + static_cast<std::ptrdiff_t>(m) * ncv] = blas::dot(n, v, w);
  run->m = m + 1;
  return Davidson_RayleighRitz(run);
}

// Checks the locked pairs against their products; on a pair that drifted
// too far every pair is unlocked and the basis is rebuilt. Sets the next stage.
int32_t final_check(DavidsonRun* run, Stage* next) {
  EigProblem* problem = run->problem;
  const int32_t n = run->n;
  *next = Stage::kOutput;
  if (problem->nev <= 1 || problem->product_count >= problem->product_limit || problem->locked_count <= 0) {
    return kEigOk;
  }
  bool unlock = false;
  for (int32_t i = 0; i < problem->locked_count; ++i) {
    double* r = column(run->W, n, i);
    blas::axpy(n, -run->theta[i], column(run->V, n, i), r);
    const double rho = blas::nrm2(n, r);
    if (rho > 10.0 * run->residuals[i]) {
      unlock = true;
      break;
    }
    run->residuals[i] = rho;
  }
  if (!unlock) return kEigOk;

  problem->locked_count = 0;
  int32_t code = EigOrtho_Vectors(0, run->m - 1, run->V, run->seed, n, run->scratch);
  if (code != kEigOk) return code;
  for (int32_t i = 0; i < run->m; ++i) {
    code = EigProblem_Apply(problem, column(run->V, n, i), column(run->W, n, i));
    if (code != 0) return code;
  }
  if (problem->product_count >= problem->product_limit) return kEigOk;
  *next = run->m >= run->ncv ? Stage::kRestart : Stage::kStep;
  return kEigOk;
}

void output(DavidsonRun* run, double* eigenvalues, double* eigenvectors) {
  const int32_t n = run->n;
  for (int32_t i = 0; i < run->problem->nev; ++i) {
    blas::copy(n, column(run->V, n, i), column(eigenvectors, n, i));
    eigenvalues[i] = run->theta[i];
  }
}

int32_t iterate(DavidsonRun* run) {
  EigProblem* problem = run->problem;
  Stage stage = Stage::kLoopHead;
  for (;;) {
    switch (stage) {
      case Stage::kLoopHead:
        if (problem->product_count >= problem->product_limit) {
          stage = Stage::kFinalCheck;
        } else {
          stage = run->m >= run->ncv ? Stage::kRestart : Stage::kStep;
        }
        break;
      case Stage::kStep: {
        ++problem->step_count;
        int32_t pair = 0;
        double rho = 0.0;
        const bool allLocked = lock_pairs(run, &pair, &rho);
        if (allLocked || problem->product_count >= problem->product_limit) {
          stage = Stage::kRestart;
          break;
        }
        const int32_t code = expand(run, pair, rho);
        if (code != kEigOk) return code;
        stage = run->m < run->ncv ? Stage::kStep : Stage::kRestart;
        break;
      }
      case Stage::kRestart: {
        const int32_t code = Davidson_Restart(run);
        if (code != kEigOk) return code;
        stage = problem->locked_count < problem->nev ? Stage::kLoopHead : Stage::kFinalCheck;
        break;
      }
      case Stage::kFinalCheck: {
        const int32_t code = final_check(run, &stage);
        if (code != kEigOk) return code;
        break;
      }
      case Stage::kOutput:
        return kEigOk;
    }
  }
}

}  // namespace

int32_t EigSolve_Run(const EigOptions* options, EigProblem* problem, int32_t s, double* eigenvalues,
                     double* eigenvectors, double* residuals) {
  if (options == nullptr || problem == nullptr || eigenvalues == nullptr || eigenvectors == nullptr ||
      residuals == nullptr || !sizes_are_sound(problem, s)) {
    return kEigRejected;
  }
  problem->target_end = options->target_end;
  problem->product_limit =
      options->product_limit > 0 ? options->product_limit : kProductsPerPair * static_cast<int64_t>(problem->nev);
  problem->tolerance = kTolerance;
  problem->largest_ritz = 0.0;

  if (problem->n == 1) {
    eigenvectors[0] = 1.0;
    residuals[0] = 0.0;
    return EigProblem_Apply(problem, eigenvectors, eigenvalues);
  }

  DavidsonRun run{};
  run.options = options;
  run.problem = problem;
  run.n = problem->n;
  run.ncv = problem->ncv;
  run.residuals = residuals;
  run.seed[0] = 1;
  run.seed[1] = 2;
  run.seed[2] = 3;
  run.seed[3] = 5;
  int32_t code = Davidson_TakeWorkspace(&run);
  if (code != kEigOk) return code;
  WorkspaceGuard guard(&run);

  if (run.ncv == run.n) return dense_path(&run, eigenvalues, eigenvectors);

  code = Davidson_StartBlock(&run, s);
  if (code != kEigOk) return code;
  if (problem->product_count < problem->product_limit) {
    code = iterate(&run);
    if (code != kEigOk) return code;
  }
  output(&run, eigenvalues, eigenvectors);
  return problem->locked_count < problem->nev ? kEigNotConverged : kEigOk;
}
