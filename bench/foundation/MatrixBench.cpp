// 4 x 4 matrix product and inverse against plain textbook versions: the
// triple loop, and Gauss-Jordan elimination with partial pivoting.
#include "foundation/math3d/Matrix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kMatrixCount = 256;

// Rotations, scales and translations mixed: invertible and well conditioned.
std::vector<math3d::SMatrix> MakeMatrices()
{
    std::vector<math3d::SMatrix> matrices(kMatrixCount);
    for (int i = 0; i < kMatrixCount; ++i) {
        math3d::SMatrix turnX;
        math3d::SMatrix turnY;
        math3d::SMatrix scale;
        math3d::SMatrix move;
        math3d::MatrixRotationX(turnX, static_cast<float>(i * 7 % 360));
        math3d::MatrixRotationY(turnY, static_cast<float>(i * 13 % 360));
        // The factors stay within 1 to 5, 1.5 to 2 and 0.5 to 6.5, so none is zero and each
        // product can be inverted.
        math3d::MatrixScaling(scale, {1.0f + i % 5, 2.0f - (i % 3) * 0.25f, 0.5f + i % 7});
        math3d::MatrixTranslation(move, {static_cast<float>(i), -3.0f, 0.125f * i});
        math3d::MatrixMultiply(matrices[i], turnX, turnY);
        // From here the output is also the left operand, so this relies on MatrixMultiply
        // accepting an output that aliases an input.
        math3d::MatrixMultiply(matrices[i], matrices[i], scale);
        math3d::MatrixMultiply(matrices[i], matrices[i], move);
    }
    return matrices;
}

// Out of line, like the library's, so that both sides pay for a call.
[[gnu::noinline]] void ReferenceMultiply(float* out, const float* a, const float* b)
{
    // The sums gather in a local array because out may be a or b; writing straight to out would
    // then overwrite elements that later sums still read.
    float result[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * i + k] * b[4 * k + j];
            result[4 * i + j] = sum;
        }
    }
    std::memcpy(out, result, sizeof(result));
}

// Reduces m to the identity in the left half of a 4 x 8 work array while the same row steps turn
// the identity on the right into the inverse. There is no test for a zero pivot, so m must be
// invertible. All of m is copied first, so out may be m itself.
[[gnu::noinline]] void ReferenceInverse(float* out, const float* m)
{
    float work[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            work[r][c] = m[4 * r + c];
            work[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        // Only rows from column down compete, since those above already hold the pivots of earlier
        // columns.
        for (int r = column + 1; r < 4; ++r) {
            if (std::fabs(work[r][column]) > std::fabs(work[pivot][column]))
                pivot = r;
        }
        for (int c = 0; c < 8; ++c)
            std::swap(work[column][c], work[pivot][c]);
        // Taken before the loop, which turns the pivot itself into 1.
        const float scale = 1.0f / work[column][column];
        for (int c = 0; c < 8; ++c)
            work[column][c] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == column)
                continue;
            // Kept in a local because the loop clears this very element: with a factor of 3 it
            // becomes 3 - 3 * 1 = 0.
            const float factor = work[r][column];
            for (int c = 0; c < 8; ++c)
                work[r][c] -= factor * work[column][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = work[r][c + 4];
    }
}

// Runs op(out, m) over the whole set each iteration; DoNotOptimize keeps
// every result.
template <class TOperation>
void RunOverSet(benchmark::State& state, TOperation op)
{
    // Built ahead of the loop, so making the matrices is not timed.
    const std::vector<math3d::SMatrix> matrices = MakeMatrices();
    for (auto _ : state) {
        for (const math3d::SMatrix& m : matrices) {
            math3d::SMatrix result;
            // The last matrix is the right operand for every product; the inverse benchmarks
            // ignore it.
            op(result, m, matrices[kMatrixCount - 1]);
            benchmark::DoNotOptimize(result);
        }
    }
    // One item is one matrix operation, 256 to an iteration.
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void MultiplyMerel(benchmark::State& state)
{
    RunOverSet(state, [](math3d::SMatrix& out, const math3d::SMatrix& a, const math3d::SMatrix& b) {
        math3d::MatrixMultiply(out, a, b);
    });
}

void MultiplyReference(benchmark::State& state)
{
    RunOverSet(state, [](math3d::SMatrix& out, const math3d::SMatrix& a, const math3d::SMatrix& b) {
        ReferenceMultiply(out.m, a.m, b.m);
    });
}

void InverseMerel(benchmark::State& state)
{
    RunOverSet(state, [](math3d::SMatrix& out, const math3d::SMatrix& m, const math3d::SMatrix&) {
        math3d::MatrixInverse(out, m);
    });
}

void InverseReference(benchmark::State& state)
{
    RunOverSet(state, [](math3d::SMatrix& out, const math3d::SMatrix& m, const math3d::SMatrix&) {
        ReferenceInverse(out.m, m.m);
    });
}

} // namespace

BENCHMARK(MultiplyMerel)->Name("MatrixMultiply/merel");
BENCHMARK(MultiplyReference)->Name("MatrixMultiply/reference");
BENCHMARK(InverseMerel)->Name("MatrixInverse/merel");
BENCHMARK(InverseReference)->Name("MatrixInverse/reference");
