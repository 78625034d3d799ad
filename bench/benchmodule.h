#pragma once

#include "common/testdb.h"
#include "core/casedatamodule.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A data module on a fresh database of one dialect for the screen benchmarks:
// SQLite in a temporary folder, or a scratch PostgreSQL database (ZYBL_TEST_PG)
// reached through a data-link file in that folder.
struct BenchModule {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestDb::Scratch> scratch;
    std::unique_ptr<Tm_CaseDataModule> module;
    QString error;

    // False with `error` when the database cannot be had.
    bool open(Dialect dialect);
};
