-- Stores CSV file paths for large results
ALTER TABLE transactions ADD COLUMN output_path TEXT;
