// True while files are dragged over the window; the drop overlay shows meanwhile.
import { create } from "zustand";

export interface DragState {
  isDraggingOver: boolean;
  setDraggingOver(isDraggingOver: boolean): void;
}

export const useDragStore = create<DragState>()((set) => ({
  isDraggingOver: false,
  setDraggingOver: (isDraggingOver) => set({ isDraggingOver }),
}));
