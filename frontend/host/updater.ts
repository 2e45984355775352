// The host's updater: check for a signed update, download and install it with
// progress events, restart into the new version.
import { invoke } from "./bridge";
import { listen, type Unlisten } from "./events";

export interface UpdateOffer {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}

export type UpdateProgress =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export const updater = {
  check: () => invoke<UpdateOffer | null>("updater.check"),
  downloadAndInstall: (rid: number) => invoke<null>("updater.download_and_install", { rid }),
  onProgress: (handler: (progress: UpdateProgress) => void): Unlisten => listen<UpdateProgress>("updater-progress", handler),
  release: (rid: number) => invoke<null>("resources.close", { rid }),
};

export const processControl = {
  /** Starts the program afresh; answers only when that fails. */
  restart: () => invoke<null>("process.restart"),
};
