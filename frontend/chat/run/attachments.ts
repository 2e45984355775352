// The one file a message may carry: its kind, how it is stored, and how it travels to the model.
import type { FilePart, TextPart } from "ai";
import { mediaTypeOf } from "../../agents";

export type AttachmentType = "image" | "pdf";

export interface Attachment {
  path: string;
  name: string;
  type: AttachmentType;
}

export const IMAGE_FILTER = { name: "Images", extensions: ["png", "jpg", "jpeg", "webp"] };
export const PDF_FILTER = { name: "PDF Files", extensions: ["pdf"] };

const extensionOf = (name: string) => {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
};

export const baseName = (path: string) => path.split(/[\\/]/).pop() ?? path;

export function attachmentFor(path: string): Attachment {
  const name = baseName(path);
  return { path, name, type: extensionOf(name) === "pdf" ? "pdf" : "image" };
}

export const quickActions = (type: AttachmentType) => [
  { label: "Extract table data", text: `Extract table data from this ${type}` },
  { label: "Summarize", text: `Summarize this ${type}` },
  { label: "Analyze", text: `Analyze this ${type}` },
];

/** The stored content of a message with a file: {text, files: [{filepath, filename, fileType}]}. */
export function textFileContent(text: string, file: Attachment): string {
  return JSON.stringify({ text, files: [{ filepath: file.path, filename: file.name, fileType: file.type }] });
}

/** A "text_file" message as shown: its text, then "1. name" per file; anything else unchanged. */
export function textFileDisplay(content: string): string {
  try {
    const parsed = JSON.parse(content) as { text?: unknown; files?: unknown };
    if (parsed && typeof parsed.text === "string" && Array.isArray(parsed.files)) {
      const names = parsed.files.map((f, i) => `${i + 1}. ${String((f as { filename?: unknown })?.filename ?? "")}`);
      return [parsed.text, ...names].join("\n");
    }
  } catch {
    // not the JSON form: shown as it is
  }
  return content;
}

/** The user's turn with a file: the words, the file's name and its bytes. */
export function fileTurn(text: string, file: Attachment, bytes: Uint8Array): Array<TextPart | FilePart> {
  return [
    { type: "text", text },
    { type: "text", text: `Filename: ${file.name}` },
    { type: "file", data: bytes, mediaType: mediaTypeOf(file.name), filename: file.name },
  ];
}
