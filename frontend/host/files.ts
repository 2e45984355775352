// Reading and writing files the user picked (the host refuses anything else outside the app's data folder).
import { invoke } from "./bridge";
import { bytesFromBase64 } from "./http";

export const files = {
  readBytes: async (path: string) => bytesFromBase64(await invoke<string>("fs.read_file", { path })),
  writeText: (path: string, data: string) => invoke<null>("fs.write_text_file", { path, data }),
};
