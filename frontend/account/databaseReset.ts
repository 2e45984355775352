// Deleting the local database from the account screen. Besides the file and
// the loaded lists, the open chat, the preview and the highlighted table go
// too: they name records that no longer exist, and the next send must create
// a fresh chat instead of writing into a deleted one.
import { databaseFile } from "../host/databaseFile";
import { useChatStore } from "../store/useChatStore";
import { useCurrentTableStore } from "../store/useCurrentTableStore";
import { useDBStore } from "../store/useDBStore";
import { useDataStore } from "../store/useDataStore";
import { usePreviewStore } from "../store/usePreviewStore";

export async function deleteLocalDatabase(remove: () => Promise<unknown> = databaseFile.remove): Promise<void> {
  await useDBStore.getState().close();
  await remove();
  useDataStore.setState({ chats: [], unifiedTables: [] });
  useChatStore.getState().resetChat();
  usePreviewStore.setState({ previewType: "tips", selectedTableId: null, sqlDialogTrigger: 0 });
  useCurrentTableStore.getState().reset();
}
