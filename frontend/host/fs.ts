// Files the app may touch: its data folder and what the user picked in a dialog.
import { invoke } from "./bridge";

export const fs = {
  writeTextFile: (path: string, data: string) => invoke<null>("fs.write_text_file", { path, data }),
  mkdir: (path: string, options: { recursive?: boolean } = {}) => invoke<null>("fs.mkdir", { path, ...options }),
  exists: (path: string) => invoke<boolean>("fs.exists", { path }),
};
