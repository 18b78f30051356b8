#pragma once

#include <QList>
#include <QString>
#include <functional>

// A window's (or the application's) menu handlers, by menu item name, in the order they were added.
class CommandTable
{
public:
    using Handler = std::function<bool()>;

    void add(const QString& name, Handler handler) { m_entries.append({name, std::move(handler)}); }
    bool has(const QString& name) const
    {
        for (const Entry& e : m_entries) {
            if (e.name == name) {
                return true;
            }
        }
        return false;
    }
    // Runs the handler; false when there is none or it did not handle the command.
    bool run(const QString& name) const
    {
        for (const Entry& e : m_entries) {
            if (e.name == name) {
                return e.handler();
            }
        }
        return false;
    }
    QStringList names() const
    {
        QStringList out;
        for (const Entry& e : m_entries) {
            out << e.name;
        }
        return out;
    }

private:
    struct Entry
    {
        QString name;
        Handler handler;
    };
    QList<Entry> m_entries;
};

// A window that handles menu commands.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;
    virtual const CommandTable& commands() const = 0;
};
