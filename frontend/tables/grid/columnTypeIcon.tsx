// The small muted icon in a column header that says the column's type.
import { Calendar, CalendarClock, Clock, Hash, Braces, DecimalsArrowRight, ToggleLeft, Type, type LucideIcon } from "lucide-react";
import type { EngineColumnType } from "./viewTypes";

const ICONS: Record<EngineColumnType, { icon: LucideIcon; label: string }> = {
  text: { icon: Type, label: "Text" },
  integer: { icon: Hash, label: "Whole number" },
  decimal: { icon: DecimalsArrowRight, label: "Decimal number" },
  boolean: { icon: ToggleLeft, label: "True / false" },
  date: { icon: Calendar, label: "Date" },
  timestamp: { icon: CalendarClock, label: "Date and time" },
  time: { icon: Clock, label: "Time" },
  other: { icon: Braces, label: "Other" },
};

export function ColumnTypeIcon({ type }: { type: EngineColumnType | undefined }) {
  if (!type) return null;
  const { icon: Icon, label } = ICONS[type] ?? ICONS.other;
  return (
    <span data-hover-text={label} data-column-type={type} className="flex shrink-0 items-center text-muted-foreground/80">
      <Icon aria-label={label} className="size-3" />
    </span>
  );
}
