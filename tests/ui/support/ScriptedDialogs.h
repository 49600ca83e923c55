#pragma once
// Scripted answers for the dialogs, and a record of what was shown. A box
// with one OK button is answered OK unless scripted; a Yes/No box or a file
// dialog without a scripted answer fails the test. Answers left unused when
// the object goes fail the test too.

#include "ui/widgetset/Dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TScriptedDialogs : public TDialogs {
public:
    TScriptedDialogs();            // installs itself
    ~TScriptedDialogs() override;  // restores the previous dialogs

    // The next box is answered Result; WhileOpen runs first, as if the
    // user did something while the box was open. A box during which the
    // program ends is answered mrCancel, as a real one ends.
    void AnswerBox(TModalResult Result, std::function<void()> WhileOpen = {});
    // The next file or folder dialog accepts Name (bytes, as the file system has them).
    void AcceptFile(const std::string& Name);
    void CancelFile();

    struct TShownBox {
        TBoxRequest Box;
        TModalResult Answer;
    };
    std::vector<TShownBox> Boxes;
    std::vector<TFileRequest> FileDialogs;

    TModalResult ShowBox(const TBoxRequest& box) override;
    bool ShowFileDialog(const TFileRequest& request, QString& Chosen) override;

private:
    struct TBoxAnswer {
        TModalResult Result;
        std::function<void()> WhileOpen;
    };
    std::deque<TBoxAnswer> FBoxAnswers;
    std::deque<std::optional<std::string>> FFileAnswers;
    TDialogs* FPrevious;
};

}  // namespace testsupport
