import { useLocation } from "react-router";
import { useSidebarStore } from "../../store/useSidebarStore";
import { SidebarPanel } from "./SidebarPanel";
import { SidebarRail } from "./SidebarRail";

/** Screens without the second panel: they show content of their own across the window. */
export function hidesPanel(pathname: string): boolean {
  return pathname === "/account" || pathname === "/help";
}

export function Sidebar() {
  const { pathname } = useLocation();
  const collapsed = useSidebarStore((s) => s.collapsed);
  return (
    <>
      <SidebarRail />
      {!collapsed && !hidesPanel(pathname) && <SidebarPanel />}
    </>
  );
}
