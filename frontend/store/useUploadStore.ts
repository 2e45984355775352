// True while files are being imported; the import overlay shows meanwhile.
import { create } from "zustand";

export interface UploadState {
  isUploading: boolean;
  setUploading(isUploading: boolean): void;
  /** The workbook whose sheet the import is reading (a big one takes a while), or null. */
  readingWorkbook: string | null;
  setReadingWorkbook(path: string | null): void;
}

export const useUploadStore = create<UploadState>()((set) => ({
  isUploading: false,
  setUploading: (isUploading) => set({ isUploading }),
  readingWorkbook: null,
  setReadingWorkbook: (readingWorkbook) => set({ readingWorkbook }),
}));
