import { Toaster } from "sonner";
import { useTheme } from "./theme/ThemeProvider";

/**
 * Toasts sit bottom-right, lifted above the bottom bars (the table's pager, 44 px; the chat's input row, about
 * 80 px), so they never lie over a toolbar, a tab or a dialog's close button at the top, nor over the message
 * field. In a narrow window (600 px, the smallest) they span the screen beside the sidebar's rail, never over it.
 */
export const TOAST_OFFSET = { right: 16, bottom: 96 } as const;
export const NARROW_TOAST_OFFSET = { left: 72, right: 16, bottom: 96 } as const;

export function Notifications() {
  const { resolvedTheme } = useTheme();
  return <Toaster position="bottom-right" offset={TOAST_OFFSET} mobileOffset={NARROW_TOAST_OFFSET} theme={resolvedTheme} closeButton richColors />;
}
