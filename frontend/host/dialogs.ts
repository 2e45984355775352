// File pickers and message boxes of the host. Pickers answer null when cancelled.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

export interface MessageOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
  cancelLabel?: string;
}

/** One path, a list of paths when `multiple`, or null when the user cancelled. */
export function openDialog(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function openDialog(options?: OpenDialogOptions): Promise<string | null>;
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("dialog.open", { ...options });
}

export function saveDialog(options: { title?: string; defaultPath?: string; filters?: DialogFilter[] } = {}) {
  return invoke<string | null>("dialog.save", { ...options });
}

/** Yes / No; true for yes. */
export function ask(message: string, options: MessageOptions = {}) {
  return invoke<boolean>("dialog.ask", { message, ...options });
}

export function confirm(message: string, options: MessageOptions = {}) {
  return invoke<boolean>("dialog.confirm", { message, ...options });
}

/** The pickers as one object, for callers (and tests) that replace them together. */
export const dialogs = { open: openDialog, save: saveDialog };
