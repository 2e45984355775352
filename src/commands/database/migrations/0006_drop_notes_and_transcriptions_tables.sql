-- Feature removed
DROP TABLE IF EXISTS transcriptions;
DROP TABLE IF EXISTS notes;
