// The script engine on the setting expressions that jobs evaluate for every page and setting:
// Reset plus Run of the three-line script, which must stay below 10 µs. "Fresh" alternates two
// texts so that every run compiles; "Repeated" runs the same text, as a box setting does on
// every page. Each iteration checks the printed value, so a fast but wrong engine fails.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/script/RbScript.h"

namespace {

class Evaluator : public fw::RbScript {
public:
    const fw::String& Evaluate(const fw::String& source) {
        printed.clear();
        Source = source;
        Reset();
        Run();
        return printed;
    }

protected:
    void Event_Print(const fw::String& msg) override { printed = msg; }

private:
    fw::String printed;
};

std::string ThreeLines(const std::string& expression) {
    return "dim exprResult as string\rexprResult" + expression + "\rprint exprResult\r";
}

const std::string kTypical[2] = {
    ThreeLines("=\"Page \" & Format(Val(\"12\") + 1, \"000\") & \" of \" & Uppercase(Left(\"abcdef\", 3))"),
    ThreeLines("=\"Page \" & Format(Val(\"13\") + 1, \"000\") & \" of \" & Uppercase(Left(\"abcdef\", 3))"),
};
const std::string kTypicalResults[2] = {"Page 013 of ABC", "Page 014 of ABC"};

const std::string kBox[2] = {ThreeLines(" = 595.276 - 36"), ThreeLines(" = 612 - 36")};
const std::string kBoxResults[2] = {"559.276", "576"};

void Run(benchmark::State& state, const std::string* sources, const std::string* results, bool fresh) {
    Evaluator evaluator;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t which = fresh ? (i++ & 1) : 0;
        const fw::String& value = evaluator.Evaluate(sources[which]);
        if (value != results[which]) {
            state.SkipWithError("wrong value");
            break;
        }
        benchmark::DoNotOptimize(value.data());
    }
}

void BM_ScriptTypicalExpressionFresh(benchmark::State& state) { Run(state, kTypical, kTypicalResults, true); }
void BM_ScriptTypicalExpressionRepeated(benchmark::State& state) { Run(state, kTypical, kTypicalResults, false); }
void BM_ScriptBoxArithmeticFresh(benchmark::State& state) { Run(state, kBox, kBoxResults, true); }

BENCHMARK(BM_ScriptTypicalExpressionFresh);
BENCHMARK(BM_ScriptTypicalExpressionRepeated);
BENCHMARK(BM_ScriptBoxArithmeticFresh);

}  // namespace
