// A user at the screen, played by a second thread while the host's thread
// sits in the plug-in's modal loops: it finds the options dialog and clicks
// its boxes and buttons, and reads and answers every message box.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct UserPlan {
    // Control ids of the options dialog to click, in order; the last one
    // ("Export" or "All") closes it.
    std::vector<int> clicks;
    // Real mouse input (cursor moves and button presses) in place of
    // button-click messages.
    bool mouse = false;
    // When set, the user waits at the options dialog and at the summary box
    // until the screenshot taker has seen them: it creates DIR\NAME.ready and
    // waits for DIR\NAME.done, NAME being "dialog" or "summary".
    std::string pauseDir;
};

struct SeenBox {
    std::string caption;
    std::string text;
    HWND owner;
};

class DialogUser {
public:
    // Starts watching the windows of the given thread.
    DialogUser(DWORD hostThread, UserPlan plan);
    // Stops, as Stop does.
    ~DialogUser();
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;

    // Ends the watch and waits for the watching thread. Read the findings
    // only after this.
    void Stop();

    int DialogsSeen() const { return dialogsSeen; }
    const std::vector<SeenBox>& Boxes() const { return boxes; }
    // What was wrong with the dialog or the clicks, one line each.
    const std::vector<std::string>& Problems() const { return problems; }

private:
    static DWORD WINAPI Run(LPVOID self);
    void Watch();
    void UseOptionsDialog(HWND dialog);
    void InspectOptionsDialog(HWND dialog);
    void Click(HWND dialog, int id, bool closes);
    void AnswerBox(HWND box);
    void PauseFor(const char* name);

    DWORD hostThread;
    UserPlan plan;
    volatile LONG stopping = 0;
    HANDLE thread = nullptr;
    int dialogsSeen = 0;
    std::vector<SeenBox> boxes;
    std::vector<std::string> problems;
};
