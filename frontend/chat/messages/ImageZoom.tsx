import { useEffect } from "react";

/** An image full size over the conversation; Escape or a click outside it closes it. */
export function ImageZoom({ url, onClose }: { url: string | null; onClose(): void }) {
  useEffect(() => {
    if (!url) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [url, onClose]);
  if (!url) return null;
  return (
    <div className="absolute inset-0 z-40 flex items-center justify-center bg-overlay p-6" onClick={onClose} role="dialog" aria-label="Image">
      <img src={url} alt="" className="max-h-full max-w-full rounded-md shadow-xl" onClick={(e) => e.stopPropagation()} />
    </div>
  );
}
