#pragma once
// Starting the client at log-on: a per-user XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/zevo-client.desktop, ~/.config when unset) that
// starts the client program as the user. Nothing is written for other users.
#include <string>

class AutostartEntry {
public:
    // The entry of the user's config folder, starting `program`.
    explicit AutostartEntry(const std::string& program);
    AutostartEntry(const std::string& entryPath, const std::string& program);

    // The entry exists and starts this installation's program.
    bool IsPresent() const;
    // Writes the entry (0644, atomically); false when it cannot be written or
    // the program's path holds a control character an entry cannot carry.
    bool Write() const;
    // Removes the entry when it starts this installation; true when none of ours is left.
    bool Remove() const;

    const std::string& Path() const { return m_path; }
    // The Exec value: the program quoted and escaped as the desktop entry
    // rules ask ('%' as "%%"), so launchers start exactly that path.
    std::string ExecLine() const;

private:
    std::string m_path;
    std::string m_program;
};

// What the entry starts: the log-on launcher ZevoAvoidUAC of the program's
// folder (ending with "/"), which runs the client beside it.
std::string AutostartProgram(const std::string& programFolder);

// $XDG_CONFIG_HOME/autostart/zevo-client.desktop, or ~/.config/... when unset or relative.
std::string DefaultAutostartPath();
