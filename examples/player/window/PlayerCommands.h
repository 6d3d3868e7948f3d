#pragma once

#include <QString>

// What a key asks the player to do. One table binds keys to commands for both
// kinds of window, so that a key means the same in a single window and on a
// wall wherever both have the command; --help is written from it too.
enum class Command {
    None,
    PauseResume,
    Step,
    SeekBack,
    SeekForward,
    SeekBackLong,
    SeekForwardLong,
    FullScreen,
    SwitchPath,
    ForceYuv,
    ForceRgba,
    Quit,
    Snapshot,
    ToggleLabels,
    ShowTile, // on a wall: the tile of the key's number (1-9) on the page alone, or the wall again
    SelectLeft,
    SelectRight,
    SelectUp,
    SelectDown,
    ShowSelected,
    NextPage,
    PreviousPage,
};

// Which window a binding applies in.
enum class WindowKind { Single, Wall };

struct KeyCommand
{
    Command command = Command::None;
    int argument = 0; // ShowTile: the tile, from 0
};

// The command `key` (a Qt::Key) stands for in a window of `kind`.
KeyCommand commandForKey(int key, WindowKind kind);
// The keys as --help lists them.
QString keysHelp();
