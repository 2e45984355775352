// What the chat screen's side panel shows, and the request to open the SQL dialog.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { localJSONStorage } from "./persistence";

export const PREVIEW_STORAGE_KEY = "preview-storage";

export type PreviewType = "tips" | "web" | "table";

export interface PreviewState {
  previewType: PreviewType;
  selectedTableId: string | null;
  /** When the SQL dialog was last asked for (ms); 0 when no request is pending. */
  sqlDialogTrigger: number;
  setPreviewType(type: PreviewType): void;
  setSelectedTableId(id: string | null): void;
  openSQLDialog(): void;
  resetSQLDialogTrigger(): void;
}

export const usePreviewStore = create<PreviewState>()(
  persist(
    (set) => ({
      previewType: "tips",
      selectedTableId: null,
      sqlDialogTrigger: 0,
      setPreviewType: (previewType) => set({ previewType }),
      setSelectedTableId: (selectedTableId) => set({ selectedTableId }),
      openSQLDialog: () => set({ previewType: "table", sqlDialogTrigger: Date.now() }),
      resetSQLDialogTrigger: () => set({ sqlDialogTrigger: 0 }),
    }),
    {
      name: PREVIEW_STORAGE_KEY,
      version: 0,
      storage: localJSONStorage<Pick<PreviewState, "previewType" | "selectedTableId">>(),
      partialize: ({ previewType, selectedTableId }) => ({ previewType, selectedTableId }),
    },
  ),
);
