// Signing out of the app: the local database goes, then every secret and
// every local-storage entry, then the screen goes back to the sign-in page.
import { databaseFile } from "../host/databaseFile";
import { clearCredentialSecrets } from "../store/credentials/signOut";
import { useChatStore } from "../store/useChatStore";
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { useDBStore } from "../store/useDBStore";
import { useDataStore } from "../store/useDataStore";
import { usePreviewStore } from "../store/usePreviewStore";

export interface SignOutDependencies {
  deleteDatabase?(): Promise<unknown>;
  clearSecrets?(): Promise<void>;
  storage?: Pick<Storage, "clear">;
  navigate(path: string): void;
}

export async function signOut(deps: SignOutDependencies): Promise<void> {
  try {
    console.log("Starting logout process...");
    console.log("Closing database connection...");
    await useDBStore.getState().close();
    console.log("Deleting database file...");
    await (deps.deleteDatabase ?? databaseFile.remove)();
    useDataStore.setState({ chats: [], unifiedTables: [] });
    console.log("Clearing stores...");
    await (deps.clearSecrets ?? clearCredentialSecrets)();
    useChatStore.getState().resetChat();
    usePreviewStore.getState().setPreviewType("tips");
    usePreviewStore.getState().setSelectedTableId(null);
    useCurrentTableStore.getState().reset();
    console.log("Clearing localStorage...");
    // Last, so that nothing the resets above wrote is left behind.
    (deps.storage ?? localStorage).clear();
    console.log("Logout completed successfully");
    deps.navigate("/login");
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    console.error("Logout failed:", error);
    throw new Error(`Failed to logout: ${message}`);
  }
}
