// Well-known folders and path joining, as the host computes them.
import { invoke } from "./bridge";

export type KnownDirectory = "appData" | "download" | "home" | "document" | "desktop";

export const paths = {
  resolveDirectory: (directory: KnownDirectory, path?: string) =>
    invoke<string>("path.resolve_directory", path === undefined ? { directory } : { directory, path }),
  join: (...parts: string[]) => invoke<string>("path.join", { paths: parts }),
};
