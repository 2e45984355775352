// The line a table shows while its workbook sheet is converted into the engine's copy: the rows read so far,
// of the sheet's declared size when it has one, and a Stop that ends the conversion (no copy is kept).
import { useEffect, useState } from "react";
import { tables, type SheetProgress } from "../../host/tables";
import { Button } from "../../ui/Button";

const count = (n: number) => n.toLocaleString("en-US");

export function sheetProgressText(progress: SheetProgress): string {
  return progress.total !== undefined
    ? `Reading sheet… ${count(progress.rows)} of ${count(progress.total)} rows`
    : `Reading sheet… ${count(progress.rows)} rows`;
}

export function SheetProgressLine({ filePath, sheet }: { filePath: string; sheet?: string }) {
  const [progress, setProgress] = useState<SheetProgress | null>(null);
  const [stopping, setStopping] = useState(false);
  useEffect(() => tables.onSheetProgress(filePath, sheet, setProgress), [filePath, sheet]);
  if (!progress) return null;
  const percent = progress.total ? Math.min(100, Math.floor((progress.rows / progress.total) * 100)) : null;
  const stop = () => {
    setStopping(true);
    tables.stopSheetConversion(filePath, sheet).catch((e: unknown) => {
      console.error("Could not stop reading the sheet:", e);
      setStopping(false);
    });
  };
  return (
    <div className="flex items-center gap-3 text-[13px] text-muted-foreground" data-testid="sheet-progress">
      <span>{sheetProgressText(progress)}</span>
      {percent !== null && (
        <span role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent} className="h-1 w-32 overflow-hidden rounded bg-border">
          <span className="block h-full bg-accent" style={{ width: `${percent}%` }} />
        </span>
      )}
      <Button size="sm" variant="ghost" disabled={stopping} onClick={stop}>
        Stop
      </Button>
    </div>
  );
}
