// Where the local database file lives, and removing it.
import { invoke } from "./bridge";

export const databaseFile = {
  path: () => invoke<string>("get_database_path"),
  remove: () => invoke<null>("delete_database"),
};
