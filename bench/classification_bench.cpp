// SPDX-License-Identifier: MIT
// In-process benchmark of the judgement's core: classify_weight for every
// two-decimal weight from 2.00 to 35.00 kg (each the double nearest to it,
// as the entry parses it) against every row of both standard weight tables.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "judgement/classification.hpp"
#include "judgement/standard_weight_tables.hpp"

namespace {

// Returns the doubles of 2.00, 2.01, ..., 35.00.
std::vector<double> two_decimal_weights() {
  std::vector<double> weights;
  for (int hundredths = 200; hundredths <= 3500; ++hundredths)
    weights.push_back(hundredths / 100.0);
  return weights;
}

void BM_classify_every_weight(benchmark::State& state) {
  const std::vector<double> weights = two_decimal_weights();
  std::array<std::int64_t, 7> counts{};  // per category, and the last for none
  for (auto _ : state) {
    counts.fill(0);
    for (const yoji::StandardWeightTable* table :
         {&yoji::kBoysStandardWeights, &yoji::kGirlsStandardWeights}) {
      for (const yoji::StandardWeightRow& row : *table) {
        // Read at run time, so that no threshold is worked out while compiling.
        // (Not DoNotOptimize on a double lvalue: g++ miscompiles its "+m" operand.)
        const volatile double& stored = row.weight;
        const double standard = stored;
        for (const double weight : weights) {
          const auto category = yoji::classify_weight(weight, standard);
          ++counts[category ? static_cast<std::size_t>(*category) : 6];
        }
      }
    }
    benchmark::DoNotOptimize(counts.data());
    benchmark::ClobberMemory();
  }
  const std::int64_t rows = yoji::kBoysStandardWeights.size() + yoji::kGirlsStandardWeights.size();
  const std::int64_t per_iteration = rows * static_cast<std::int64_t>(weights.size());
  state.SetItemsProcessed(state.iterations() * per_iteration);
  state.counters["classifications"] = static_cast<double>(per_iteration);
  const char* names[] = {"too_heavy", "somewhat", "plumpish", "standard",
                         "thin",      "too_thin", "none"};
  for (std::size_t i = 0; i < counts.size(); ++i)
    state.counters[names[i]] = static_cast<double>(counts[i]);
}

}  // namespace

BENCHMARK(BM_classify_every_weight)->Unit(benchmark::kMillisecond);
