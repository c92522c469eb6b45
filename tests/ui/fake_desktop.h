#pragma once
// A desktop for window tests: it answers at once from queues the test fills
// and records what the window asked, so no handler ever blocks in a modal.

#include <deque>
#include <functional>
#include <vector>

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include "desktop.h"

namespace mervick::ui::test {

class FakeDesktop final : public Desktop {
public:
    struct Message final {
        QString text;
        QString detail;
        QWidget* parent = nullptr;
    };
    struct OpenRequest final {
        QString folder;
        QString fileName;
    };

    // Answers; an empty queue answers "cancelled".
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> folderAnswers;
    /// Answers to askYesNo; an empty queue answers No.
    std::deque<bool> questionAnswers;
    std::deque<int> dialogResults;
    /// Runs inside execDialog before the result is returned, standing in for
    /// the player (for example pressing Ok with new settings).
    std::function<void(QDialog&)> onExec;
    /// Runs while a message "shows", so a test sees the window behind it.
    std::function<void(const QString& text)> onMessage;
    /// Runs as a command sets the busy cursor, the first thing a long
    /// command does: a fault it throws (std::bad_alloc) is one that command met.
    std::function<void()> onBusy;
    QSize screen{1024, 768};
    /// The screen less its panels; unset, the whole screen.
    QRect available;
    QString documents;

    // Records.
    std::vector<Message> messages;
    std::vector<OpenRequest> openRequests;
    std::vector<QString> savePrevious;
    std::vector<QString> saveFolders;
    std::vector<QUrl> urls;
    std::vector<QString> folderRequests;  ///< the folder each folder dialog started in
    std::vector<QString> questions;
    QString clipboard;
    int busyDepth = 0;
    int execCount = 0;

    QString openFileName(QWidget*, const QString& folder, const QString& fileName) override {
        openRequests.push_back({folder, fileName});
        return Pop(openAnswers);
    }
    QString saveFileName(QWidget*, const QString& folder, const QString& previous) override {
        saveFolders.push_back(folder);
        savePrevious.push_back(previous);
        return Pop(saveAnswers);
    }
    QString existingFolder(QWidget*, const QString& folder) override {
        folderRequests.push_back(folder);
        return Pop(folderAnswers);
    }
    bool askYesNo(QWidget*, const QString& text) override {
        questions.push_back(text);
        if (questionAnswers.empty()) {
            return false;
        }
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    void setClipboardText(const QString& text) override { clipboard = text; }
    void showMessage(QWidget* parent, const QString& text, const QString& detail) override {
        messages.push_back({text, detail, parent});
        if (onMessage) {
            onMessage(text);
        }
    }
    void setBusyCursor(bool busy) override {
        if (busy && onBusy) {
            onBusy();
        }
        busyDepth += busy ? 1 : -1;
    }
    QSize screenSize() const override { return screen; }
    QRect availableArea() const override {
        return available.isValid() ? available : QRect(QPoint(0, 0), screen);
    }
    QString documentsFolder() const override { return documents; }
    void openUrl(const QUrl& url) override { urls.push_back(url); }
    int execDialog(QDialog& dialog) override {
        ++execCount;
        if (onExec) {
            onExec(dialog);
        }
        if (dialogResults.empty()) {
            return QDialog::Rejected;
        }
        const int result = dialogResults.front();
        dialogResults.pop_front();
        return result;
    }

private:
    static QString Pop(std::deque<QString>& answers) {
        if (answers.empty()) {
            return QString();
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace mervick::ui::test
