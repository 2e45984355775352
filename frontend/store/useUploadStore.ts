// True while files are being imported; the import overlay shows meanwhile.
import { create } from "zustand";

export interface UploadState {
  isUploading: boolean;
  setUploading(isUploading: boolean): void;
}

export const useUploadStore = create<UploadState>()((set) => ({
  isUploading: false,
  setUploading: (isUploading) => set({ isUploading }),
}));
