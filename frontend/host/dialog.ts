// Native open and save pickers. Both answer null when the user cancels.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export const dialogs = {
  /** One path, or a list with `multiple`; null when cancelled. */
  open: (options: OpenDialogOptions) => invoke<string | string[] | null>("dialog.open", { ...options }),
  save: (options: SaveDialogOptions) => invoke<string | null>("dialog.save", { ...options }),
};
