// Decimal arithmetic on values as reports carry them: amounts of up to 18 digits
// with 0 to 3 decimal places. Target: at least 5 million additions per second.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "common/Decimal.h"

namespace {

using ovidat::common::Decimal;

// Each benchmark cycles through this many prepared pairs, wrapping the index back to 0.
constexpr std::size_t kValues = 1024;

// Draws 1..maxDigits digits and 0..maxScale places, with a minus sign in one case out of four. The
// first digit is 1..9, so there is no leading zero and the value is never zero. A point is
// inserted only when 0 < scale < digits. For example, digits 5 and scale 2 turn "12345" into
// "123.45"; scale 5 leaves "12345" an integer.
std::string randomAmount(std::mt19937_64& random, int maxDigits, int maxScale)
{
    const int digits = 1 + static_cast<int>(random() % static_cast<unsigned>(maxDigits));
    const int scale = static_cast<int>(random() % static_cast<unsigned>(maxScale + 1));
    std::string text = random() % 4 == 0 ? "-" : "";
    text += static_cast<char>('1' + random() % 9);
    for (int i = 1; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    if (scale > 0 && scale < digits) text.insert(text.size() - static_cast<std::size_t>(scale), 1, '.');
    return text;
}

// A fixed seed gives the same values on every run, so results stay comparable.
std::vector<Decimal> amounts(unsigned seed, int maxDigits, int maxScale)
{
    std::mt19937_64 random(seed);
    std::vector<Decimal> values;
    values.reserve(kValues);
    for (std::size_t i = 0; i < kValues; ++i)
        values.push_back(Decimal::fromText(randomAmount(random, maxDigits, maxScale)));
    return values;
}

template <typename Operation>
void runPairs(benchmark::State& state, const std::vector<Decimal>& left, const std::vector<Decimal>& right,
              Operation operation)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(left[i], right[i]));
        // The modulo keeps i within 0..1023, so left and right are never read past their end.
        i = (i + 1) % kValues;
    }
    // One operation per iteration, so items per second counts operations.
    state.SetItemsProcessed(state.iterations());
}

void addSameScale(benchmark::State& state)
{
    // maxScale 0 gives integers only, so both operands share scale 0.
    const auto left = amounts(1, 17, 0);
    const auto right = amounts(2, 17, 0);
    runPairs(state, left, right, [](const Decimal& a, const Decimal& b) { return a + b; });
}
BENCHMARK(addSameScale);

void addMixedScales(benchmark::State& state)
{
    const auto left = amounts(3, 18, 3);
    const auto right = amounts(4, 18, 3);
    runPairs(state, left, right, [](const Decimal& a, const Decimal& b) { return a + b; });
}
BENCHMARK(addMixedScales);

void addRunningTotal(benchmark::State& state)
{
    const auto values = amounts(5, 12, 2);
    std::size_t i = 0;
    Decimal total;
    for (auto _ : state) {
        total += values[i];
        i = (i + 1) % kValues;
        if (i == 0) {
            // Start over so that the total keeps report-sized magnitudes.
            benchmark::DoNotOptimize(total);
            // The total goes back to a default Decimal after each pass over the 1024 values.
            total = Decimal();
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(addRunningTotal);

void addBeyond64Bits(benchmark::State& state)
{
    // Up to 30 digits exceeds the 19 digits a 64-bit integer can hold.
    const auto left = amounts(6, 30, 5);
    const auto right = amounts(7, 30, 5);
    runPairs(state, left, right, [](const Decimal& a, const Decimal& b) { return a + b; });
}
BENCHMARK(addBeyond64Bits);

void multiply(benchmark::State& state)
{
    const auto left = amounts(8, 12, 2);
    const auto right = amounts(9, 6, 3);
    runPairs(state, left, right, [](const Decimal& a, const Decimal& b) { return a * b; });
}
BENCHMARK(multiply);

void divide(benchmark::State& state)
{
    const auto left = amounts(10, 12, 2);
    // The divisor is never zero because randomAmount always starts with a digit from 1 to 9.
    const auto right = amounts(11, 6, 2);
    runPairs(state, left, right, [](const Decimal& a, const Decimal& b) { return a / b; });
}
BENCHMARK(divide);

// The rounding after every formula operation; report amounts have fewer places.
void roundResult(benchmark::State& state)
{
    const auto values = amounts(12, 18, 4);
    // The same vector is passed twice, and the lambda ignores its second argument.
    runPairs(state, values, values, [](const Decimal& a, const Decimal&) { return Decimal::roundResult(a); });
}
BENCHMARK(roundResult);

void roundToTwoPlaces(benchmark::State& state)
{
    // Up to 6 places, so most values actually lose digits when rounded to 2.
    const auto values = amounts(14, 15, 6);
    runPairs(state, values, values, [](const Decimal& a, const Decimal&) { return a.roundTo(2); });
}
BENCHMARK(roundToTwoPlaces);

void parseAndFormat(benchmark::State& state)
{
    std::mt19937_64 random(15);
    std::vector<std::string> texts;
    // The texts are made once, so each iteration times only fromText and toString.
    for (std::size_t i = 0; i < kValues; ++i) texts.push_back(randomAmount(random, 15, 3));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decimal::fromText(texts[i]).toString());
        i = (i + 1) % kValues;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseAndFormat);

}  // namespace
