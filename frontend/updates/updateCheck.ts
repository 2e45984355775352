// The update check three seconds after start, "Update Now", the download's
// progress, and the restart into the new version.
import { toast } from "sonner";
import { processControl, updater, type UpdateOffer, type UpdateProgress } from "../host/updater";

export interface UpdateNotices {
  info(title: string, options: { description: string; duration: number; action: { label: string; onClick(): void } }): void;
  loading(title: string, options: { id: string; description: string }): void;
  success(title: string, options: { id: string; description: string }): void;
  error(title: string, options: { id?: string; description: string }): void;
}

export interface UpdateDependencies {
  check(): Promise<UpdateOffer | null>;
  downloadAndInstall(rid: number): Promise<unknown>;
  onProgress(handler: (p: UpdateProgress) => void): () => void;
  restart(): Promise<unknown>;
  notices: UpdateNotices;
}

const sonnerNotices: UpdateNotices = {
  info: (title, o) => toast.info(title, o),
  loading: (title, o) => toast.loading(title, o),
  success: (title, o) => toast.success(title, o),
  error: (title, o) => toast.error(title, o),
};

export const hostUpdateDependencies: UpdateDependencies = {
  check: updater.check,
  downloadAndInstall: updater.downloadAndInstall,
  onProgress: updater.onProgress,
  restart: processControl.restart,
  notices: sonnerNotices,
};

export const UPDATE_TOAST_ID = "update-download";

export interface DownloadProgress {
  downloaded: number;
  total: number | null;
}

/** Downloads, installs and restarts; every failure ends in one "Update failed" notice. */
export async function installUpdate(offer: UpdateOffer, deps: UpdateDependencies, onProgress?: (p: DownloadProgress) => void): Promise<void> {
  const progress: DownloadProgress = { downloaded: 0, total: null };
  deps.notices.loading("Downloading update...", { id: UPDATE_TOAST_ID, description: "Please wait while the update is downloaded." });
  const stop = deps.onProgress((event) => {
    if (event.event === "Started") {
      progress.downloaded = 0;
      progress.total = event.data.contentLength ?? null;
    } else if (event.event === "Progress") {
      progress.downloaded += event.data.chunkLength;
    } else if (event.event === "Finished") {
      deps.notices.success("Update downloaded!", { id: UPDATE_TOAST_ID, description: "Restarting application..." });
    }
    onProgress?.({ ...progress });
  });
  try {
    await deps.downloadAndInstall(offer.rid);
    await deps.restart();
  } catch (error) {
    console.error("Failed to download/install update:", error);
    deps.notices.error("Update failed", { id: UPDATE_TOAST_ID, description: "Failed to download or install the update. Please try again later." });
  } finally {
    stop();
  }
}

let checking = false;

/** One check; an offer is announced with "Update Now". Failures are only logged. */
export async function checkForUpdate(deps: UpdateDependencies = hostUpdateDependencies): Promise<UpdateOffer | null> {
  if (checking) return null;
  checking = true;
  try {
    const offer = await deps.check();
    if (!offer) {
      console.log("No updates available");
      return null;
    }
    console.log(`Update available: ${offer.version}`);
    deps.notices.info(`Update available: v${offer.version}`, {
      description: "A new version is available.",
      duration: 10_000,
      action: { label: "Update Now", onClick: () => void installUpdate(offer, deps) },
    });
    return offer;
  } catch (error) {
    console.error("Failed to check for updates:", error);
    return null;
  } finally {
    checking = false;
  }
}

export const UPDATE_CHECK_DELAY_MS = 3000;

/** The start-up service: one check three seconds after start. */
export function startUpdateCheck(deps: UpdateDependencies = hostUpdateDependencies): () => void {
  const timer = setTimeout(() => void checkForUpdate(deps), UPDATE_CHECK_DELAY_MS);
  return () => clearTimeout(timer);
}
