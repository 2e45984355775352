import { Spinner } from "./Spinner";

export function ListLoading({ text }: { text: string }) {
  return (
    <div role="status" className="flex items-center gap-2 px-3 py-3 text-xs text-muted-foreground">
      <Spinner className="size-3.5" />
      {text}
    </div>
  );
}
