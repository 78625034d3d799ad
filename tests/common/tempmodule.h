#pragma once

#include "core/casedatamodule.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

// The running data module on a fresh embedded database in a temporary folder,
// as screen tests need it: open() before each test, close() after.
class TempModule
{
public:
    // Closes any earlier module, removes its files and creates a new one; false with `error`.
    bool open(QString *error);
    void close();

    Tm_CaseDataModule *module() const { return m_module.get(); }
    QSqlDatabase db() const { return m_module->mainDb(); }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tm_CaseDataModule> m_module;
};
