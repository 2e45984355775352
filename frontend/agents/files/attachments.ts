// A file attached to a chat message: how it is named, typed and put into the
// request. Reading the image or PDF is the model's work; the program sends the
// bytes as they are.
import type { ConversationEntry } from "../types";

export interface Attachment {
  path: string;
  name: string;
  type: "pdf" | "image";
}

const MEDIA_TYPES: Record<string, string> = {
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
};

function extensionOf(path: string): string {
  const name = attachmentName(path);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** The part after the last "/", else after the last backslash, else "file". */
export function attachmentName(path: string): string {
  const slash = path.slice(path.lastIndexOf("/") + 1);
  if (slash !== "") return slash;
  const backslash = path.slice(path.lastIndexOf("\\") + 1);
  return backslash !== "" ? backslash : "file";
}

export function mediaTypeOf(path: string): string {
  return MEDIA_TYPES[extensionOf(path)] ?? "application/octet-stream";
}

export function toAttachment(path: string): Attachment {
  return { path, name: attachmentName(path), type: extensionOf(path) === "pdf" ? "pdf" : "image" };
}

/** The newest user entry of a file request: the words, the file's name, and the file itself. */
export function fileRequestEntry(text: string, attachment: Attachment, bytes: Uint8Array): ConversationEntry {
  return {
    role: "user",
    content: [
      { type: "text", text },
      { type: "text", text: `Filename: ${attachment.name}` },
      { type: "file", data: bytes, mediaType: mediaTypeOf(attachment.path) },
    ],
  };
}
