import { useEffect } from "react";
import { useLocation } from "react-router";
import { useSidebarStore } from "../../store/useSidebarStore";
import { useMediaQuery } from "../../ui/useMediaQuery";
import { SidebarPanel } from "./SidebarPanel";
import { SidebarRail } from "./SidebarRail";

/** Screens without the second panel: they show content of their own across the window. */
export function hidesPanel(pathname: string): boolean {
  return pathname === "/account" || pathname === "/help";
}

// Below this width the panel would squeeze the screen beside it to a strip.
const NARROW_WINDOW = "(max-width: 759px)";

export function Sidebar() {
  const { pathname } = useLocation();
  const collapsed = useSidebarStore((s) => s.collapsed);
  const narrow = useMediaQuery(NARROW_WINDOW);

  // A window made narrow folds the panel away, a window made wide again brings it back;
  // Ctrl+B still opens it in a narrow window, then over the screen rather than beside it.
  useEffect(() => useSidebarStore.getState().setCollapsed(narrow), [narrow]);

  const showPanel = !collapsed && !hidesPanel(pathname);
  return (
    <>
      <SidebarRail />
      {showPanel &&
        (narrow ? (
          <div className="absolute inset-y-0 left-14 z-30 flex shadow-xl">
            <SidebarPanel />
          </div>
        ) : (
          <SidebarPanel />
        ))}
    </>
  );
}
