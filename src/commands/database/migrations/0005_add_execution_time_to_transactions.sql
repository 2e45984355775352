-- Query execution time in milliseconds
ALTER TABLE transactions ADD COLUMN execution_time REAL;
