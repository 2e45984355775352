// The sidebar's own state: whether its second panel is collapsed (Ctrl+B), and
// whether its lists have been read once (until then they show as loading).
import { create } from "zustand";

export interface SidebarState {
  collapsed: boolean;
  listsLoaded: boolean;
  toggle(): void;
  setCollapsed(collapsed: boolean): void;
  setListsLoaded(loaded: boolean): void;
}

export const useSidebarStore = create<SidebarState>()((set) => ({
  collapsed: false,
  listsLoaded: false,
  toggle: () => set((s) => ({ collapsed: !s.collapsed })),
  setCollapsed: (collapsed) => set({ collapsed }),
  setListsLoaded: (listsLoaded) => set({ listsLoaded }),
}));
