// The whole help text checked by the help window's highlighter with the system's en_US dictionary:
// once more with every word already judged (what each change of the text costs at most), and for the
// first time with a checker fresh from its dictionary.

#include "spelling/SpellChecker.h"
#include "ui/windows/HelpText.h"
#include "ui/windows/SpellHighlighter.h"

#include <QApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The help text with its style runs, as the help window shows it.
std::unique_ptr<QTextDocument> helpDocument()
{
    auto document = std::make_unique<QTextDocument>();
    const QString text = helpText();
    document->setPlainText(text);
    applyStyleRuns(*document, placeStyleRuns(text, helpStyleRuns()));
    return document;
}

std::unique_ptr<SpellChecker> freshChecker()
{
    auto checker =
        std::make_unique<SpellChecker>(QStringLiteral("en_US"), systemDictionaryFolders(), QString());
    if (!checker->hasDictionary()) {
        qFatal("no en_US dictionary in the system's folders (hunspell-en-us)");
    }
    return checker;
}

void HelpRecheck(benchmark::State& state)
{
    const auto document = helpDocument();
    const auto checker = freshChecker();
    SpellHighlighter highlighter(document.get(), *checker);
    highlighter.rehighlight();
    for (auto _ : state) {
        highlighter.rehighlight();
    }
}
BENCHMARK(HelpRecheck)->Unit(benchmark::kMillisecond)->Repetitions(15);

void HelpFirstCheck(benchmark::State& state)
{
    const auto document = helpDocument();
    for (auto _ : state) {
        state.PauseTiming();
        auto checker = freshChecker();
        auto highlighter = std::make_unique<SpellHighlighter>(document.get(), *checker);
        state.ResumeTiming();
        highlighter->rehighlight();
        state.PauseTiming();
        highlighter.reset();
        checker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(HelpFirstCheck)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(9);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
