#include "docs/markdown/MarkdownDatabaseHolder.h"

namespace ovra
{
MarkdownDatabaseHolder::~MarkdownDatabaseHolder()
{
    masterReference.clear();
}

bool MarkdownDatabaseHolder::databaseRootDirectoryExists() const
{
    return getDatabaseRootDirectory().isDirectory();
}
} // namespace ovra
