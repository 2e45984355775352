-- Connection records for remote databases
CREATE TABLE IF NOT EXISTS databases (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    type TEXT NOT NULL,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    database_name TEXT NOT NULL,
    username TEXT,
    password TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);

-- One row per table the user can open, whatever its source
CREATE TABLE IF NOT EXISTS logical_tables (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT 'Untitled Table',
    table_type TEXT NOT NULL,
    database_id TEXT,
    column_names TEXT,
    num_rows INTEGER,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    FOREIGN KEY (database_id) REFERENCES databases(id) ON DELETE CASCADE
);

-- The data file behind a file-based logical table (at most one per table)
CREATE TABLE IF NOT EXISTS table_files (
    id TEXT PRIMARY KEY,
    table_id TEXT NOT NULL UNIQUE,
    filepath TEXT NOT NULL,
    filesize INTEGER NOT NULL,
    modified_at INTEGER,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    FOREIGN KEY (table_id) REFERENCES logical_tables(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_logical_tables_database_id ON logical_tables(database_id);
CREATE INDEX IF NOT EXISTS idx_logical_tables_table_type ON logical_tables(table_type);
CREATE INDEX IF NOT EXISTS idx_logical_tables_created_at ON logical_tables(created_at DESC);
CREATE INDEX IF NOT EXISTS idx_logical_tables_updated_at ON logical_tables(updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_databases_created_at ON databases(created_at DESC);
CREATE INDEX IF NOT EXISTS idx_table_files_table_id ON table_files(table_id);
CREATE INDEX IF NOT EXISTS idx_table_files_filepath ON table_files(filepath);
CREATE INDEX IF NOT EXISTS idx_table_files_created_at ON table_files(created_at DESC);
