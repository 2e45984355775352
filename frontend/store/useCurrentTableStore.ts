// The table highlighted in the sidebar.
import { create } from "zustand";

export interface CurrentTableState {
  currentTableId: string | null;
  setCurrentTableId(id: string | null): void;
  reset(): void;
}

export const useCurrentTableStore = create<CurrentTableState>()((set) => ({
  currentTableId: null,
  setCurrentTableId: (currentTableId) => set({ currentTableId }),
  reset: () => set({ currentTableId: null }),
}));
