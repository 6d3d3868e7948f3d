/*
 * Looks keys up in one table and writes the help from it too, so that a new row reaches both. A
 * row ties its keys to a command in a single window, on a wall or in both, and commandForKey()
 * takes the first row that applies to the window and holds the key. A key may therefore stand in
 * two rows for different windows, as the arrows do: they seek in one and move the selection in the
 * other.
 */
#include "window/PlayerCommands.h"

#include <QStringList>

#include <initializer_list>

namespace {

// Bits, so that one test serves all rows: Both is 3, and 3 & Wall is 2, not zero.
enum Where { Single = 1, Wall = 2, Both = Single | Wall };

struct Binding
{
    // The list does not own its keys: they live as long as the table entry initialised with them.
    // Their order matters, as a key's position becomes the command's argument.
    std::initializer_list<int> keys;
    Where where;
    Command command;
    // Null where another row's help line already names the keys, as "Left, Right" does for both
    // seeks.
    const char* keyNames; // for --help
    const char* meaning;
};

// The keys of ffplay and mpv where they have one.
const Binding bindings[] = {
    {{Qt::Key_Space, Qt::Key_P}, Both, Command::PauseResume, "Space, p",
     "pause and resume (on a wall: every file; live inputs go on)"},
    {{Qt::Key_Period}, Both, Command::Step, ".", "step one frame (pauses first)"},
    {{Qt::Key_Left}, Single, Command::SeekBack, "Left, Right", "seek back, forward 10 s"},
    {{Qt::Key_Right}, Single, Command::SeekForward, nullptr, nullptr},
    {{Qt::Key_Down}, Single, Command::SeekBackLong, "Down, Up", "seek back, forward 60 s"},
    {{Qt::Key_Up}, Single, Command::SeekForwardLong, nullptr, nullptr},
    {{Qt::Key_F}, Both, Command::FullScreen, "f, double-click", "full screen and back"},
    {{Qt::Key_Tab}, Single, Command::SwitchPath, "Tab", "switch between the YUV and RGBA paths; Y and R pick one"},
    {{Qt::Key_Y}, Single, Command::ForceYuv, nullptr, nullptr},
    {{Qt::Key_R}, Single, Command::ForceRgba, nullptr, nullptr},
    {{Qt::Key_S}, Both, Command::Snapshot, "s", "write the picture (on a wall, the selected tile's) to a PNG here"},
    {{Qt::Key_L}, Both, Command::ToggleLabels, "l", "show or hide the input's name on its tile"},
    {{Qt::Key_Q, Qt::Key_Escape}, Both, Command::Quit, "q, Esc", "quit"},
    {{Qt::Key_Left}, Wall, Command::SelectLeft, "arrows", "on a wall: move the selection (in a tile alone: show the next)"},
    {{Qt::Key_Right}, Wall, Command::SelectRight, nullptr, nullptr},
    {{Qt::Key_Up}, Wall, Command::SelectUp, nullptr, nullptr},
    {{Qt::Key_Down}, Wall, Command::SelectDown, nullptr, nullptr},
    {{Qt::Key_Return, Qt::Key_Enter}, Wall, Command::ShowSelected, "Enter, double-click",
     "on a wall: show the selected tile alone, and again to go back"},
    {{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9}, Wall,
     Command::ShowTile, "1-9", "on a wall: show that tile of the page alone, and again to go back"},
    {{Qt::Key_PageDown}, Wall, Command::NextPage, "PageDown, PageUp", "on a wall: the next, the previous page"},
    {{Qt::Key_PageUp}, Wall, Command::PreviousPage, nullptr, nullptr},
};

} // namespace

KeyCommand commandForKey(int key, WindowKind kind)
{
    const Where window = kind == WindowKind::Single ? Single : Wall;
    for (const Binding& binding : bindings) {
        // On a wall, Left passes over the SeekBack row here (1 & 2 is 0) and goes on to
        // SelectLeft.
        if (!(binding.where & window))
            continue;
        int index = 0;
        for (const int bound : binding.keys) {
            // Key 3 is at index 2 of the ShowTile row, so it asks for tile 2, counted from 0.
            // Other commands get an index too, Esc for instance 1 with Quit, which
            // VideoWindow::perform() does not use.
            if (bound == key)
                return {binding.command, index};
            ++index;
        }
    }
    // An unbound key gives Command::None, which the window takes as a sign to pass the key on.
    return {};
}

QString keysHelp()
{
    QString text;
    // At least two spaces after the keys, as after a flag: man page
    // generators split a line there.
    for (const Binding& binding : bindings) {
        // The negative width pads on the right to 19 columns, just the length of "Enter,
        // double-click"; longer key names would push their meaning out of line.
        if (binding.keyNames)
            text += QStringLiteral("  %1  %2\n").arg(QLatin1String(binding.keyNames), -19).arg(QLatin1String(binding.meaning));
    }
    return text;
}
