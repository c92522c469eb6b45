// The start-up sequence: the application, the main window, the dialogs, the
// event loop. Everything lives for the whole run and is owned here.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <mervick/global.h>
#include <mervick/refine_vars.h>
#include <mervick/selection.h>
#include <mervick/text_to_integer.h>

#include "About.h"
#include "Master.h"
#include "qt_desktop.h"
#include "refine_forms.h"

namespace {

/// A self-check for the smoke test and the documentation picture: once the
/// window is shown, load a selection, set the limits, build, grab the
/// window into a PNG file and quit.
struct ScreenshotRun final {
    QString outputFile;
    QString selectionFile;
    std::array<std::int32_t, 5> limits{};
};

std::optional<ScreenshotRun> ParseScreenshotRun(const QStringList& arguments, QString& error) {
    ScreenshotRun run;
    bool wanted = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QStringLiteral("--screenshot") && hasValue) {
            run.outputFile = arguments[++i];
            wanted = true;
        } else if (argument == QStringLiteral("--selection") && hasValue) {
            run.selectionFile = arguments[++i];
        } else if (argument == QStringLiteral("--limits") && hasValue) {
            const QStringList parts = arguments[++i].split(QLatin1Char(','));
            if (parts.size() != 5) {
                error = QStringLiteral(
                    "--limits takes five numbers: assets,bases,enhancements,"
                    "interventions,programs");
                return std::nullopt;
            }
            for (qsizetype k = 0; k < 5; ++k) {
                const auto value = mervick::TryTextToInteger(parts[k].toStdString());
                if (!value) {
                    error = QStringLiteral("not a whole number in --limits: ") + parts[k];
                    return std::nullopt;
                }
                run.limits[static_cast<std::size_t>(k)] = *value;
            }
        } else {
            error = QStringLiteral("unknown argument: ") + argument +
                    QStringLiteral(
                        "\nusage: mervick [--screenshot FILE.png [--selection DECK.txt]"
                        " [--limits A,B,E,I,P]]");
            return std::nullopt;
        }
    }
    if (!wanted) {
        return std::nullopt;
    }
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(mervick::ui::kApplicationTitle));
    // No display name: Qt would append it to every other window's caption
    // ("About Mervick — Zelvane Mervick"); each window sets its own caption.

    QString argumentError;
    const std::optional<ScreenshotRun> screenshot =
        ParseScreenshotRun(QApplication::arguments(), argumentError);
    if (!argumentError.isEmpty()) {
        std::fprintf(stderr, "%s\n", argumentError.toLocal8Bit().constData());
        return 2;
    }

    const std::filesystem::path programDirectory(
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/"))
            .toStdString());

    mervick::Global global;
    mervick::Selection selection;
    mervick::RefineSettings settings;
    mervick::ui::QtDesktop desktop;
    desktop.setUnattended(screenshot.has_value());

    mervick::ui::TMasterForm master(global, selection, settings, desktop, programDirectory);

    // The About dialog, centred once now and reused for every showing.
    mervick::ui::TAboutForm about(desktop, &master);
    master.SetAboutDialog(&about);

    // Declared after the window, so the dialogs go before it at the end.
    mervick::ui::RefineForms refineForms =
        mervick::ui::CreateRefineForms(settings, desktop, &master);
    master.SetRefineDialogs({.base = refineForms.base.data(),
                             .general = refineForms.general.data(),
                             .asset = refineForms.asset.data(),
                             .enhancement = refineForms.enhancement.data(),
                             .intervention = refineForms.intervention.data(),
                             .program = refineForms.program.data()});

    master.show();

    int screenshotResult = 0;
    if (screenshot) {
        QTimer::singleShot(0, &master, [&] {
            if (!screenshot->selectionFile.isEmpty()) {
                master.LoadSelectionFile(screenshot->selectionFile);
            }
            for (const mervick::DrawType type : mervick::kDrawTypes) {
                master.Limit(type).SetValue(screenshot->limits[mervick::Index(type)]);
            }
            if (std::any_of(screenshot->limits.begin(), screenshot->limits.end(),
                            [](std::int32_t limit) { return limit > 0; })) {
                master.BuildButtonClick();
            }
            if (!master.grab().save(screenshot->outputFile, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n",
                             screenshot->outputFile.toLocal8Bit().constData());
                screenshotResult = 1;
            }
            QApplication::quit();
        });
    }

    const int result = QApplication::exec();
    if (screenshotResult == 0 && desktop.unattendedMessages() > 0) {
        screenshotResult = 1;  // a message on stderr is a failed self-check
    }
    return screenshotResult != 0 ? screenshotResult : result;
}
