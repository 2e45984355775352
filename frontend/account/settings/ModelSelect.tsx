import { Select } from "../../ui/Select";
import type { ModelRecord } from "../../store/credentials/providers";

export function ModelSelect(props: { label: string; models: readonly ModelRecord[]; value: string; onChange(key: string): void }) {
  return (
    <div className="flex flex-col gap-1">
      <Select
        label={props.label}
        placeholder="Select model"
        value={props.models.some((m) => m.key === props.value) ? props.value : ""}
        options={props.models.map((m) => ({ value: m.key, label: m.name }))}
        onChange={props.onChange}
        className="max-w-xs"
      />
      <p className="text-xs text-muted-foreground">
        Current model: <span className="font-mono">{props.value}</span>
      </p>
    </div>
  );
}
